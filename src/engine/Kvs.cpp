// Key-value save files on storage: atomic writes, backups beside each file, and recovery from
// whatever a crash, a full disk or a hand edit may have left behind.
#include "engine/Kvs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {
// Real saves are a few kilobytes; anything far beyond that is not ours and is not read whole.
constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;
// Deeper values would recurse in the writer and in conversions; no save of ours nests this deep.
constexpr int kMaxDepth = 256;

fs::path& RootRef() {
    static fs::path root;
    return root;
}

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

fs::path WithSuffix(const fs::path& p, const char* suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

fs::path BackupPath(const fs::path& abs) {
    return WithSuffix(abs, ".bak");
}

bool TooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxDepth) return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

enum class ReadResult { Ok, Missing, Bad };

// Reads and checks a file as one JSON object; `text` receives the bytes as read.
ReadResult ReadChecked(const fs::path& abs, Json& out, std::string& text, std::string& problem) {
    std::error_code ec;
    fs::file_status st = fs::status(abs, ec);
    if (!fs::exists(st)) {
        problem = "missing";
        return ReadResult::Missing;
    }
    if (!fs::is_regular_file(st)) {
        problem = "not a regular file";
        return ReadResult::Bad;
    }
    int fd = ::open(abs.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = "cannot be opened: " + ErrnoText(errno);
        return ReadResult::Bad;
    }
    text.clear();
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = "cannot be read: " + ErrnoText(errno);
            ::close(fd);
            return ReadResult::Bad;
        }
        if (n == 0) break;
        if (text.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
            problem = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
            ::close(fd);
            return ReadResult::Bad;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (text.empty()) {
        problem = "empty file";
        return ReadResult::Bad;
    }
    if (TooDeep(text)) {
        problem = "nested deeper than " + std::to_string(kMaxDepth);
        return ReadResult::Bad;
    }
    try {
        out = Json::parse(text);
    } catch (const std::exception& e) {
        problem = e.what();
        return ReadResult::Bad;
    }
    if (!out.is_object()) {
        problem = "not a JSON object";
        return ReadResult::Bad;
    }
    return ReadResult::Ok;
}

std::optional<std::string> Dump(const Json& content) {
    try {
        // Strings the game put in with broken UTF-8 are repaired rather than refused.
        return content.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The content of a file that exists but cannot be used: its backup when that is good, else empty.
// The bad file is kept beside as "<file>.broken" so nothing the player had is thrown away.
Json Recover(std::string_view relPath, const fs::path& abs, const std::string& problem) {
    std::string line = std::string(relPath) + ": unreadable (" + problem + ")";
    std::error_code ec;
    if (fs::is_regular_file(abs, ec)) {
        fs::path aside = WithSuffix(abs, ".broken");
        fs::rename(abs, aside, ec);
        if (!ec) line += "; kept as " + aside.filename().string();
    }
    Json backup;
    std::string text;
    std::string backupProblem;
    ReadResult r = ReadChecked(BackupPath(abs), backup, text, backupProblem);
    if (r == ReadResult::Ok) {
        Log::Error(line + "; restored from the backup");
        (void)KvsStore::WriteAtomic(abs, text);
        return backup;
    }
    if (r == ReadResult::Missing)
        line += "; no backup, starting empty";
    else
        line += "; backup unusable (" + backupProblem + "), starting empty";
    Log::Error(line);
    return Json::object();
}

Json LoadContent(std::string_view relPath) {
    fs::path abs = KvsStore::Resolve(relPath);
    Json content;
    std::string text;
    std::string problem;
    switch (ReadChecked(abs, content, text, problem)) {
        case ReadResult::Ok:
            return content;
        case ReadResult::Missing:
            return Json::object();
        case ReadResult::Bad:
            break;
    }
    return Recover(relPath, abs, problem);
}

bool WriteContent(std::string_view relPath, const Json& content) {
    auto text = Dump(content);
    if (!text) {
        Log::Error(std::string(relPath) + ": cannot be serialised");
        return false;
    }
    return KvsStore::WriteAtomic(KvsStore::Resolve(relPath), *text);
}

// A relative path that would name the root itself, or climb out of it.
bool UnsafeFolder(std::string_view relPath) {
    fs::path p = fs::path(relPath).lexically_normal();
    if (p.empty() || p == "." || p == "/") return true;
    for (const auto& part : p)
        if (part == "..") return true;
    return false;
}
}  // namespace

namespace kvs_detail {
void LogWrongType(std::string_view path, std::string_view key, const char* what) {
    Log::Error(std::string(path) + ": key \"" + std::string(key) + "\" has the wrong type (" +
               what + "); using the default");
}
}  // namespace kvs_detail

// ---- KvsFile ----

KvsFile::KvsFile(std::string relPath, Json content)
    : path_(std::move(relPath)), content_(std::move(content)) {
    if (!content_.is_object()) {
        if (!content_.is_null()) Log::Error(path_ + ": content is not an object; starting empty");
        content_ = Json::object();
    }
}

bool KvsFile::KeyExists(std::string_view key) const {
    return content_.contains(key);
}

void KvsFile::SaveJson(std::string_view key, Json value) {
    content_[std::string(key)] = std::move(value);
}

const Json* KvsFile::Find(std::string_view key) const {
    auto it = content_.find(key);
    return it == content_.end() ? nullptr : &*it;
}

void KvsFile::DeleteKey(std::string_view key) {
    content_.erase(std::string(key));
}

std::vector<std::string> KvsFile::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(content_.size());
    for (const auto& item : content_.items()) keys.push_back(item.key());
    return keys;
}

bool KvsFile::Flush() const {
    return WriteContent(path_, content_);
}

// ---- KvsStore ----

void KvsStore::SetRoot(std::filesystem::path root) {
    RootRef() = std::move(root);
}

const std::filesystem::path& KvsStore::Root() {
    return RootRef();
}

std::filesystem::path KvsStore::Resolve(std::string_view relPath) {
    // A leading slash would make the path absolute and leave the root.
    while (!relPath.empty() && (relPath.front() == '/' || relPath.front() == '\\'))
        relPath.remove_prefix(1);
    return RootRef() / fs::path(relPath);
}

std::unique_ptr<KvsFile> KvsStore::Open(std::string_view relPath) {
    return std::make_unique<KvsFile>(std::string(relPath), LoadContent(relPath));
}

bool KvsStore::FileExists(std::string_view relPath) {
    std::error_code ec;
    return fs::is_regular_file(Resolve(relPath), ec);
}

bool KvsStore::KeyExists(std::string_view relPath, std::string_view key) {
    return LoadJson(relPath, key).has_value();
}

std::optional<Json> KvsStore::LoadJson(std::string_view relPath, std::string_view key) {
    Json content = LoadContent(relPath);
    auto it = content.find(key);
    if (it == content.end()) return std::nullopt;
    return std::move(*it);
}

bool KvsStore::SaveJson(std::string_view relPath, std::string_view key, Json value) {
    Json content = LoadContent(relPath);
    content[std::string(key)] = std::move(value);
    return WriteContent(relPath, content);
}

bool KvsStore::DeleteKey(std::string_view relPath, std::string_view key) {
    if (!FileExists(relPath)) return true;
    Json content = LoadContent(relPath);
    if (content.erase(std::string(key)) == 0) return true;
    return WriteContent(relPath, content);
}

bool KvsStore::FolderExists(std::string_view relPath) {
    std::error_code ec;
    return fs::is_directory(Resolve(relPath), ec);
}

std::vector<std::string> KvsStore::ListFolders(std::string_view relPath) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::path dir = Resolve(relPath);
    if (!fs::is_directory(dir, ec)) return names;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        Log::Error(std::string(relPath) + ": cannot list folders: " + ec.message());
        return names;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // Only real folders: a link could lead a slot outside the save root.
        std::error_code entryEc;
        if (it->symlink_status(entryEc).type() == fs::file_type::directory)
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool KvsStore::DeleteFolder(std::string_view relPath) {
    if (UnsafeFolder(relPath)) {
        Log::Error("refused to delete folder \"" + std::string(relPath) + "\"");
        return false;
    }
    std::error_code ec;
    fs::remove_all(Resolve(relPath), ec);
    if (ec) {
        Log::Error(std::string(relPath) + ": cannot delete folder: " + ec.message());
        return false;
    }
    return true;
}

bool KvsStore::CreateBackup(std::string_view relPath) {
    fs::path abs = Resolve(relPath);
    Json content;
    std::string text;
    std::string problem;
    // A backup is only ever replaced by a file that reads back as a good save.
    if (ReadChecked(abs, content, text, problem) != ReadResult::Ok) {
        Log::Error(std::string(relPath) + ": no backup made, file " + problem);
        return false;
    }
    return WriteAtomic(BackupPath(abs), text);
}

bool KvsStore::RestoreBackup(std::string_view relPath) {
    fs::path abs = Resolve(relPath);
    Json content;
    std::string text;
    std::string problem;
    switch (ReadChecked(BackupPath(abs), content, text, problem)) {
        case ReadResult::Missing:
            return false;
        case ReadResult::Bad:
            Log::Error(std::string(relPath) + ": backup unusable (" + problem + ")");
            return false;
        case ReadResult::Ok:
            break;
    }
    return WriteAtomic(abs, text);
}

bool KvsStore::WriteAtomic(const std::filesystem::path& absPath, std::string_view text) {
    const std::string shown = absPath.string();
    auto fail = [&](const std::string& what) {
        Log::Error("cannot write " + shown + ": " + what);
        return false;
    };
    if (absPath.filename().empty()) return fail("no file name");
    fs::path parent = absPath.parent_path();
    std::error_code ec;
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) return fail("cannot create folder: " + ec.message());
    }

    // One fixed temp name per file: a temp left by an interrupted write is replaced next time
    // instead of piling up.
    const fs::path temp = WithSuffix(absPath, ".tmp");
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create temp file: " + ErrnoText(errno));
    auto abandon = [&](const std::string& what) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(what + ": " + ErrnoText(err));
    };
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("write failed");
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon("fsync failed");
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail("close failed: " + ErrnoText(err));
    }
    if (::rename(temp.c_str(), absPath.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail("rename failed: " + ErrnoText(err));
    }
    // The rename itself must reach the disk, or a crash could bring the old file back.
    int dfd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return fail("cannot open folder to sync: " + ErrnoText(errno));
    // Some file systems cannot sync a folder (EINVAL); the rename is all they offer.
    if (::fsync(dfd) != 0 && errno != EINVAL) {
        int err = errno;
        ::close(dfd);
        return fail("folder fsync failed: " + ErrnoText(err));
    }
    ::close(dfd);
    return true;
}

std::optional<Json> KvsStore::ReadObject(const std::filesystem::path& absPath,
                                         std::string* problem) {
    Json content;
    std::string text;
    std::string why;
    if (ReadChecked(absPath, content, text, why) == ReadResult::Ok) return content;
    if (problem) *problem = why;
    return std::nullopt;
}

}  // namespace engine
