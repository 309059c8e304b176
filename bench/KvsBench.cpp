// Cost of writing and reading one save file of the size a controller keeps (100 mixed keys).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Kvs.h"
#include "save/KvsOperation.h"

namespace {
using engine::Json;
using engine::KvsFile;
using engine::KvsStore;
using lifesim::KvsOperation;

// A temporary store root for the length of one benchmark.
class TempRoot {
  public:
    TempRoot() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lifesim-kvsbench-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so the path is copied only after
        // the call succeeds.
        if (::mkdtemp(pattern.data())) path_ = pattern;
        // The root and the save key are static state shared by the whole process, so a TempRoot is
        // declared before any path is built or file opened. As the first local it is also
        // destroyed last, after the file handles.
        KvsStore::SetRoot(path_);
        KvsOperation::CurrentSaveKey = "133800000000000000";
    }
    ~TempRoot() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
        KvsStore::SetRoot({});
        KvsOperation::CurrentSaveKey.clear();
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

  private:
    std::filesystem::path path_;
};

void Fill(KvsFile& file) {
    for (int i = 0; i < 100; ++i) {
        const std::string key = "key" + std::to_string(i);
        // The remainder spreads the kinds evenly: 34 integers, 33 strings and 33 objects. Key 98,
        // for example, holds an object with count 98, durationTimer 1342 and ifUsed true.
        switch (i % 3) {
            case 0:
                file.Save(key, i * 1000);
                break;
            case 1:
                file.Save(key, std::string("物品名称 ") + std::to_string(i));
                break;
            default:
                file.SaveJson(key, Json{{"ID", "item" + std::to_string(i)},
                                        {"count", i},
                                        {"durationTimer", 1440 - i},
                                        {"ifUsed", i % 2 == 0}});
                break;
        }
    }
}

void BM_KvsFlush(benchmark::State& state) {
    TempRoot root;
    const std::string path = KvsOperation::KvsPropsControllerFile();
    auto file = KvsStore::Open(path);
    // Filled once before the loop, so the timing covers repeated flushes of the same 100 keys and
    // not the calls that set them.
    Fill(*file);
    for (auto _ : state) {
        if (!file->Flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_KvsFlush)->Unit(benchmark::kMicrosecond);

// The flush as the final save runs it: the file, then its backup.
void BM_KvsSaveWithBackup(benchmark::State& state) {
    TempRoot root;
    const std::string path = KvsOperation::KvsPropsControllerFile();
    std::unique_ptr<KvsFile> file;
    // The pointer starts out null and is dereferenced on the next line, so this call has to come
    // first.
    KvsOperation::InitCacheFile(file, path);
    Fill(*file);
    for (auto _ : state) {
        if (!KvsOperation::Save(file, path)) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_KvsSaveWithBackup)->Unit(benchmark::kMicrosecond);

void BM_KvsOpen(benchmark::State& state) {
    TempRoot root;
    const std::string path = KvsOperation::KvsPropsControllerFile();
    {
        // The inner scope destroys the writing handle before the timed loop starts.
        auto file = KvsStore::Open(path);
        Fill(*file);
        if (!file->Flush()) state.SkipWithError("flush failed");
    }
    for (auto _ : state) {
        // The handle dies at the end of each pass, so its destruction is timed along with the
        // open.
        auto file = KvsStore::Open(path);
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_KvsOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
