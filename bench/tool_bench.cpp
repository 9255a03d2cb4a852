// The vevore tool run as a user runs it, one process per command, on a 10 MB
// XML profile (1,074 sections of 100 keys), next to cp of the same file:
//   CopyFile   cp FILE COPY
//   ToolGet    vevore get FILE Section500 Key50
//   ToolSet    vevore set FILE Section500 Key50 VALUE (locked, loaded, saved)
// Wall-clock time per command (the work is in the child processes); run
// with --benchmark_repetitions=N for the median. Set is meant to stay below
// three times the copy.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* kTool = VEVORE_TOOL_PATH;

// The folder of the data file, made once per run and removed at exit.
class BenchFolder {
public:
    BenchFolder() {
        char pattern[] = "/tmp/vevore-tool-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        path_ = pattern;
        WriteProfile(File());
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File() const { return path_ + "/big.xml"; }
    std::string Copy() const { return path_ + "/copy.xml"; }

private:
    static void WriteProfile(const std::string& path) {
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n";
        for (int section = 0; section < 1074; ++section) {
            out << "\t<section name=\"Section" << section << "\">\r\n";
            for (int key = 0; key < 100; ++key) {
                out << "\t\t<key name=\"Key" << key << "\" value=\"value number " << key
                    << " of section " << section << ", some text\" xsflag=\"0\" sjflag=\"0\"/>\r\n";
            }
            out << "\t</section>\r\n";
        }
        out << "</profile>\r\n";
    }

    std::string path_;
};

BenchFolder& Folder() {
    static BenchFolder folder;
    return folder;
}

// Runs the command with standard output discarded; false unless it exits 0.
bool Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return failed == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void Measure(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        if (!Run(args)) {
            state.SkipWithError("the command failed");
            return;
        }
    }
}

void CopyFile(benchmark::State& state) {
    Measure(state, {"cp", Folder().File(), Folder().Copy()});
}

void ToolGet(benchmark::State& state) {
    Measure(state, {kTool, "get", Folder().File(), "Section500", "Key50"});
}

void ToolSet(benchmark::State& state) {
    std::size_t round = 0;
    for (auto _ : state) {
        if (!Run({kTool, "set", Folder().File(), "Section500", "Key50",
                  "value " + std::to_string(round++)})) {
            state.SkipWithError("the command failed");
            return;
        }
    }
}

BENCHMARK(CopyFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ToolGet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ToolSet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
