// Key-value save files on storage: atomic writes, backups beside each file, and recovery from
// whatever a crash, a full disk or a hand edit may have left behind.
#include "engine/Kvs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {
// Real saves are a few kilobytes; anything far beyond that is not ours and is not read whole.
constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;
// Deeper values would recurse in the writer and in conversions; no save of ours nests this deep.
constexpr int kMaxDepth = 256;

// Damaged copies kept beside one file; older ones make room for newer ones.
constexpr int kMaxBrokenCopies = 5;
// Names inside a folder being saved: the list of files the save touched, and each touched
// file's content from before the save.
constexpr const char* kJournalName = ".saving";
constexpr const char* kUndoSuffix = ".undo";
constexpr const char* kLockName = ".lock";
// Where a folder that does not exist yet is built before it is moved into place.
constexpr const char* kStageName = ".saving-stage";

fs::path& RootRef() {
    static fs::path root;
    return root;
}

std::function<bool(const fs::path&)>& WriteFaultRef() {
    static std::function<bool(const fs::path&)> fault;
    return fault;
}

// The one folder save that may be running.
struct FolderSave {
    bool active = false;
    fs::path folderRel;  // normalised, relative to the root
    fs::path folderAbs;
    bool staged = false;  // built aside in stageAbs
    fs::path stageAbs;
    // Files written during the save (real paths) and whether each existed before it.
    std::vector<std::pair<fs::path, bool>> touched;
    std::vector<fs::path> wantBackup;
};

FolderSave& Saving() {
    static FolderSave save;
    return save;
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

// Relative paths as the store compares them: no leading slash, no "." or doubled separators.
fs::path NormalRel(std::string_view relPath) {
    while (!relPath.empty() && (relPath.front() == '/' || relPath.front() == '\\'))
        relPath.remove_prefix(1);
    fs::path p = fs::path(relPath).lexically_normal();
    if (!p.empty() && !p.has_filename()) p = p.parent_path();  // "a/b/" names "a/b"
    if (p == ".") p.clear();
    return p;
}

// `inner` relative to `outer` when it lies inside it (or is it), else nullopt.
std::optional<fs::path> Inside(const fs::path& inner, const fs::path& outer) {
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) return std::nullopt;
    }
    fs::path rest;
    for (; i != inner.end(); ++i) rest /= *i;
    return rest;
}

bool SyncFolder(const fs::path& dir) {
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    // Some file systems cannot sync a folder (EINVAL); the rename is all they offer.
    bool ok = ::fsync(dfd) == 0 || errno == EINVAL;
    ::close(dfd);
    return ok;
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

// The numbers of the damaged copies kept beside `abs` ("<file>.broken" counts as 1).
std::vector<int> BrokenCopies(const fs::path& abs) {
    std::vector<int> numbers;
    const std::string base = abs.filename().string() + ".broken";
    std::error_code ec;
    fs::directory_iterator it(abs.parent_path(), ec);
    if (ec) return numbers;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (name == base) {
            numbers.push_back(1);
        } else if (name.size() > base.size() + 1 && name.compare(0, base.size(), base) == 0 &&
                   name[base.size()] == '.') {
            std::string digits = name.substr(base.size() + 1);
            if (digits.size() < 9 && digits.find_first_not_of("0123456789") == std::string::npos)
                numbers.push_back(std::stoi(digits));
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

fs::path BrokenName(const fs::path& abs, int n) {
    return n <= 1 ? WithSuffix(abs, ".broken")
                  : WithSuffix(abs, (".broken." + std::to_string(n)).c_str());
}

// Puts `abs` aside under the next damaged-copy name, by rename (`move`) or copy. Only the newest
// few copies stay. The new name, or empty when nothing could be kept.
std::string KeepAside(const fs::path& abs, bool move) {
    std::error_code ec;
    if (!fs::is_regular_file(abs, ec)) return {};
    std::vector<int> have = BrokenCopies(abs);
    fs::path aside = BrokenName(abs, have.empty() ? 1 : have.back() + 1);
    if (move)
        fs::rename(abs, aside, ec);
    else
        fs::copy_file(abs, aside, fs::copy_options::overwrite_existing, ec);
    if (ec) return {};
    have.push_back(have.empty() ? 1 : have.back() + 1);
    for (std::size_t i = 0; i + kMaxBrokenCopies < have.size(); ++i)
        fs::remove(BrokenName(abs, have[i]), ec);
    return aside.filename().string();
}

// The content of a file that exists but cannot be used: its backup when that is good, else empty
// (and the load is degraded). The bad file is kept aside so nothing the player had is lost.
Json Recover(std::string_view relPath, const fs::path& abs, const std::string& problem,
             bool& degraded) {
    std::string line = std::string(relPath) + ": (top): unreadable (" + problem + ")";
    std::string kept = KeepAside(abs, true);
    if (!kept.empty()) line += "; kept as " + kept;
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
    degraded = true;
    return Json::object();
}

void RecoverFolder(const fs::path& dir);

// A read anywhere below a folder whose save was cut short first puts that folder back.
void Settle(const fs::path& abs) {
    const fs::path& root = RootRef();
    const FolderSave& saving = Saving();
    std::error_code ec;
    for (fs::path dir = abs.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (!(saving.active && dir == saving.folderAbs) && fs::exists(dir / kJournalName, ec))
            RecoverFolder(dir);
        if (dir == root || dir == dir.parent_path() || !Inside(dir, root)) break;
    }
}

Json LoadContent(std::string_view relPath, bool* fromStorage = nullptr, bool* degraded = nullptr) {
    fs::path abs = KvsStore::Resolve(relPath);
    Settle(abs);
    Json content;
    std::string text;
    std::string problem;
    bool lost = false;
    switch (ReadChecked(abs, content, text, problem)) {
        case ReadResult::Ok:
            if (fromStorage) *fromStorage = true;
            return content;
        case ReadResult::Missing:
            return Json::object();
        case ReadResult::Bad:
            break;
    }
    Json recovered = Recover(relPath, abs, problem, lost);
    if (fromStorage) *fromStorage = true;
    if (degraded) *degraded = lost;
    return recovered;
}

bool WriteContent(std::string_view relPath, const Json& content) {
    auto text = Dump(content);
    if (!text) {
        Log::Error(std::string(relPath) + ": cannot be serialised");
        return false;
    }
    return KvsStore::WriteAtomic(KvsStore::Resolve(relPath), *text);
}

// Why a folder may not be deleted: it is the root or a top-level folder, it is reached through
// "..", or one of its parts is a link or not a folder. Nullptr when it may go.
const char* FolderDeleteProblem(std::string_view relPath) {
    for (const auto& part : fs::path(relPath))
        if (part == "..") return "reached through \"..\"";
    fs::path p = NormalRel(relPath);
    int depth = 0;
    for (auto it = p.begin(); it != p.end(); ++it) ++depth;
    if (depth < 2) return "the save root or a folder directly in it";
    // Every part must be a real folder: a link could lead the delete out of the root.
    fs::path at = RootRef();
    std::error_code ec;
    for (const auto& part : p) {
        at /= part;
        fs::file_status st = fs::symlink_status(at, ec);
        if (!fs::exists(st)) return nullptr;  // nothing there to delete
        if (fs::is_symlink(st)) return "reached through a link";
        if (!fs::is_directory(st)) return "not a folder";
    }
    return nullptr;
}

// ---- folder saves ----

fs::path UndoPath(const fs::path& abs) {
    return WithSuffix(abs, kUndoSuffix);
}

bool WriteJournal(const fs::path& folderAbs, const FolderSave& save, bool committed) {
    Json files = Json::array();
    for (const auto& [path, existed] : save.touched) {
        auto rel = Inside(path, folderAbs);
        files.push_back({{"file", rel ? rel->string() : path.string()}, {"existed", existed}});
    }
    Json backups = Json::array();
    for (const auto& path : save.wantBackup) {
        auto rel = Inside(path, folderAbs);
        backups.push_back(rel ? rel->string() : path.string());
    }
    Json journal{{"committed", committed}, {"files", files}, {"backups", backups}};
    return KvsStore::WriteAtomic(folderAbs / kJournalName, journal.dump());
}

bool MakeBackupAbs(const fs::path& abs) {
    Json content;
    std::string text;
    std::string problem;
    if (ReadChecked(abs, content, text, problem) != ReadResult::Ok) return false;
    return KvsStore::WriteAtomic(BackupPath(abs), text);
}

// Undoes or finishes a folder save that a crash cut short, as its journal says.
void RecoverFolder(const fs::path& dir) {
    const fs::path journalPath = dir / kJournalName;
    Json journal;
    std::string text;
    std::string problem;
    std::error_code ec;
    bool readable = ReadChecked(journalPath, journal, text, problem) == ReadResult::Ok;
    bool committed = readable && journal.value("committed", false);
    std::vector<std::pair<fs::path, bool>> files;
    std::vector<fs::path> backups;
    if (readable) {
        for (const auto& f : journal.value("files", Json::array())) {
            if (!f.is_object() || !f.contains("file") || !f["file"].is_string()) continue;
            fs::path rel = fs::path(f["file"].get<std::string>()).lexically_normal();
            if (rel.is_absolute() || !rel.has_filename() || *rel.begin() == "..") continue;
            bool existed =
                f.contains("existed") && f["existed"].is_boolean() && f["existed"].get<bool>();
            files.emplace_back(dir / rel, existed);
        }
        for (const auto& b : journal.value("backups", Json::array())) {
            if (!b.is_string()) continue;
            fs::path rel = fs::path(b.get<std::string>()).lexically_normal();
            if (rel.is_absolute() || !rel.has_filename() || *rel.begin() == "..") continue;
            backups.push_back(dir / rel);
        }
    } else {
        // No list to go by: every file kept from before the save goes back.
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const fs::path& p = it->path();
            if (p.extension() == kUndoSuffix) files.emplace_back(p.parent_path() / p.stem(), true);
        }
    }
    if (committed) {
        for (const auto& b : backups) (void)MakeBackupAbs(b);
        for (const auto& [path, existed] : files) fs::remove(UndoPath(path), ec);
        Log::Info(dir.string() + ": finished an interrupted save");
    } else {
        for (const auto& [path, existed] : files) {
            fs::path undo = UndoPath(path);
            if (existed) {
                // Without its copy the file was never overwritten.
                if (fs::exists(undo, ec)) ::rename(undo.c_str(), path.c_str());
                fs::remove(undo, ec);  // a rename onto its own hard link leaves it
            } else {
                fs::remove(path, ec);
            }
            SyncFolder(path.parent_path());
        }
        Log::Error(dir.string() + ": a save was cut short; the folder is back to its last " +
                   "complete save");
    }
    fs::remove(journalPath, ec);
    SyncFolder(dir);
}

// Before a save overwrites a file of the folder for the first time, the journal names it and its
// content from before is kept as "<file>.undo".
bool Touch(const fs::path& abs) {
    FolderSave& save = Saving();
    for (const auto& t : save.touched)
        if (t.first == abs) return true;
    std::error_code ec;
    bool existed = fs::is_regular_file(abs, ec);
    save.touched.emplace_back(abs, existed);
    if (!WriteJournal(save.folderAbs, save, false)) return false;
    if (existed) {
        fs::path undo = UndoPath(abs);
        ::unlink(undo.c_str());
        if (::link(abs.c_str(), undo.c_str()) != 0) {
            fs::copy_file(abs, undo, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                Log::Error("cannot keep " + abs.string() + " for the save: " + ec.message());
                return false;
            }
        }
        if (!SyncFolder(abs.parent_path())) return false;
    }
    return true;
}

// Whether `abs` is a file of the running in-place folder save (its own journal and copies aside).
bool TouchedBySave(const fs::path& abs) {
    const FolderSave& save = Saving();
    if (!save.active || save.staged) return false;
    auto rel = Inside(abs, save.folderAbs);
    if (!rel || rel->empty()) return false;
    if (abs.filename() == kJournalName || abs.extension() == kUndoSuffix) return false;
    return true;
}

// Temp files left by writers that were killed mid-write; any in the folder are stale.
void RemoveStaleTemps(const fs::path& dir) {
    std::error_code ec;
    std::vector<fs::path> stale;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
            it->is_regular_file(ec))
            stale.push_back(it->path());
    }
    for (const auto& p : stale) fs::remove(p, ec);
}
}  // namespace

namespace kvs_detail {
void LogDamage(const DataErrors& errors) {
    for (const auto& line : errors.Lines()) Log::Error(line);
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

void KvsFile::NoteDamage(const DataErrors& errors) const {
    for (const auto& line : errors.Lines()) {
        damage_.push_back(line);
        if (!quiet_ && logged_.insert(line).second) Log::Error(line);
    }
}

void KvsFile::NoteDamage(std::string_view path, std::string_view problem) const {
    DataErrors errors;
    errors.Add(path_, path, problem);
    NoteDamage(errors);
}

void KvsFile::MarkLogged(const std::vector<std::string>& lines) const {
    logged_.insert(lines.begin(), lines.end());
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
    const FolderSave& save = Saving();
    if (save.active && save.staged) {
        // A folder being built aside is read and written there until it moves into place.
        if (auto rest = Inside(NormalRel(relPath), save.folderRel))
            return rest->empty() ? save.stageAbs : save.stageAbs / *rest;
    }
    return RootRef() / fs::path(relPath);
}

std::unique_ptr<KvsFile> KvsStore::Open(std::string_view relPath) {
    bool fromStorage = false;
    bool degraded = false;
    auto file = std::make_unique<KvsFile>(std::string(relPath),
                                          LoadContent(relPath, &fromStorage, &degraded));
    file->SetFromStorage(fromStorage);
    if (degraded) file->SetDegraded();
    return file;
}

bool KvsStore::FileExists(std::string_view relPath) {
    std::error_code ec;
    fs::path abs = Resolve(relPath);
    Settle(abs);
    return fs::is_regular_file(abs, ec);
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
    if (const char* problem = FolderDeleteProblem(relPath)) {
        Log::Error("refused to delete folder \"" + std::string(relPath) + "\": " + problem);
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
    FolderSave& save = Saving();
    if (save.active && Inside(abs, save.staged ? save.stageAbs : save.folderAbs)) {
        // Inside a folder save a backup is only made once the save is complete.
        if (std::find(save.wantBackup.begin(), save.wantBackup.end(), abs) == save.wantBackup.end())
            save.wantBackup.push_back(abs);
        return true;
    }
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
    Settle(abs);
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

std::optional<Json> KvsStore::ReadBackup(std::string_view relPath) {
    fs::path abs = Resolve(relPath);
    Json content;
    std::string text;
    std::string problem;
    if (ReadChecked(BackupPath(abs), content, text, problem) != ReadResult::Ok) return std::nullopt;
    return content;
}

std::string KvsStore::KeepBroken(std::string_view relPath) {
    return KeepAside(Resolve(relPath), false);
}

bool KvsStore::BeginFolderSave(std::string_view folderRel) {
    FolderSave& save = Saving();
    if (save.active) {
        Log::Error("a folder save is already running for " + save.folderRel.string());
        return false;
    }
    fs::path rel = NormalRel(folderRel);
    bool climbs = false;
    for (const auto& part : fs::path(folderRel)) climbs = climbs || part == "..";
    if (rel.empty() || climbs) {
        Log::Error("refused to save folder \"" + std::string(folderRel) + "\" as one unit");
        return false;
    }
    fs::path abs = RootRef() / rel;
    Settle(abs / kJournalName);
    save = FolderSave{};
    save.folderRel = rel;
    save.folderAbs = abs;
    std::error_code ec;
    if (!fs::is_directory(abs, ec)) {
        save.staged = true;
        save.stageAbs = RootRef() / kStageName / rel;
        fs::remove_all(RootRef() / kStageName, ec);
        save.active = true;
        return true;
    }
    RemoveStaleTemps(abs);
    if (!WriteJournal(abs, save, false)) return false;
    save.active = true;
    return true;
}

bool KvsStore::CommitFolderSave() {
    FolderSave& save = Saving();
    if (!save.active) return false;
    std::error_code ec;
    if (save.staged) {
        // Complete with its backups, then moved into place in one rename.
        for (const auto& b : save.wantBackup) (void)MakeBackupAbs(b);
        save.active = false;
        if (!fs::is_directory(save.stageAbs, ec)) {
            save = FolderSave{};
            return true;
        }
        fs::create_directories(save.folderAbs.parent_path(), ec);
        if (::rename(save.stageAbs.c_str(), save.folderAbs.c_str()) != 0) {
            Log::Error("cannot move the new " + save.folderRel.string() +
                       " into place: " + ErrnoText(errno));
            fs::remove_all(save.stageAbs, ec);
            save = FolderSave{};
            return false;
        }
        SyncFolder(save.folderAbs.parent_path());
        fs::remove_all(RootRef() / kStageName, ec);
        save = FolderSave{};
        return true;
    }
    // The journal marked complete is the moment the new save counts; the rest only tidies up,
    // and is finished by the next read if a crash comes first.
    bool ok = WriteJournal(save.folderAbs, save, true);
    save.active = false;
    if (!ok) {
        RecoverFolder(save.folderAbs);
        save = FolderSave{};
        return false;
    }
    for (const auto& b : save.wantBackup) (void)MakeBackupAbs(b);
    for (const auto& t : save.touched) fs::remove(UndoPath(t.first), ec);
    fs::remove(save.folderAbs / kJournalName, ec);
    SyncFolder(save.folderAbs);
    save = FolderSave{};
    return true;
}

void KvsStore::AbortFolderSave() {
    FolderSave& save = Saving();
    if (!save.active) return;
    save.active = false;
    std::error_code ec;
    if (save.staged)
        fs::remove_all(save.stageAbs, ec);
    else
        RecoverFolder(save.folderAbs);
    save = FolderSave{};
}

bool KvsStore::FolderSaveActive() {
    return Saving().active;
}

bool KvsStore::LockRoot(std::string& problem) {
    static int fd = -1;
    static pid_t owner = 0;
    static fs::path lockedRoot;
    if (fd >= 0 && owner == ::getpid() && lockedRoot == RootRef()) return true;
    std::error_code ec;
    fs::create_directories(RootRef(), ec);
    const fs::path path = RootRef() / kLockName;
    int f = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (f < 0) {
        problem = "cannot open " + path.string() + ": " + ErrnoText(errno);
        return false;
    }
    if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        std::string holder;
        std::ifstream(path) >> holder;
        ::close(f);
        problem = err == EWOULDBLOCK
                      ? "the save folder " + RootRef().string() + " is in use by another lifesim" +
                            (holder.empty() ? std::string() : " (process " + holder + ")")
                      : "cannot lock " + path.string() + ": " + ErrnoText(err);
        return false;
    }
    // The holder's process number, for the message a second start shows.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(f, 0) != 0 ||
        ::pwrite(f, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
        Log::Info("cannot note the process number in " + path.string());
    if (fd >= 0 && owner == ::getpid()) ::close(fd);
    fd = f;
    owner = ::getpid();
    lockedRoot = RootRef();
    return true;
}

void KvsStore::SetWriteFault(std::function<bool(const std::filesystem::path&)> fault) {
    WriteFaultRef() = std::move(fault);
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

    if (TouchedBySave(absPath) && !Touch(absPath)) return fail("cannot keep the file for the save");

    // A temp name of this writer's own: two writers never share one (stale ones from killed
    // writers are swept by the next folder save).
    static std::atomic<unsigned> serial{0};
    const fs::path temp = WithSuffix(
        absPath,
        ("." + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".tmp").c_str());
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
    if (WriteFaultRef() && WriteFaultRef()(absPath)) {
        errno = ENOSPC;
        return abandon("write failed");
    }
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
    if (!SyncFolder(parent)) return fail("folder fsync failed: " + ErrnoText(errno));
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
