// Unpacking a script bundle over the version already unpacked in the same folder (as a hot
// update's archives land on one another), with RNZipArchive against the `unzip` program
// (`unzip -o -q`, which also overwrites without asking). The archive is made here with minizip: a
// 1 MB script, its config and 200 pictures of 1 to 40 KB in nested folders. Each side unpacks into
// a folder of its own under the system's temporary folder; the pairs run in turn, several rounds in
// one run, and the figure is our time / unzip's.
//
//   build-release/bench/scriptbundle/cratemill_unzip_bench [rounds]

#include "scriptbundle/RNZipArchive.h"

#include <minizip/zip.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

// Passed to posix_spawnp so that the unzip child gets this process's environment, including the
// PATH that posix_spawnp searches.
extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Wall time on the steady clock, in milliseconds, from `start` to now.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One archive entry; `stored` set means it is written without compression (method 0), otherwise
// deflated.
struct File {
    std::string name;
    std::string content;
    bool stored { false };
};

// The file list is the same on every run: the script text is built deterministically and the
// pictures come from a generator with the fixed seed 29.
std::vector<File> bundleFiles()
{
    std::vector<File> files;
    std::string script;
    // Appends whole module lines until the script reaches 1 MiB, so it ends slightly over that
    // size.
    for (int i = 0; script.size() < 1024 * 1024; ++i)
        script += "__d(function(g,r,i,a,m,e,d){var t=r(d[0]);m.exports=t.createElement(\"View\",{key:" + std::to_string(i)
            + ",style:{flex:1}});}," + std::to_string(i) + ",[12,44]);\n";
    files.push_back({ "Corvane.jsbundle", script });
    files.push_back({ "Corvane.json", R"({"bundleV":"8"})" });
    std::mt19937 random(29);
    const char* folders[] = { "assets/images/home", "assets/images/cart", "assets/images/me", "assets/icons/tab", "assets/icons/small" };
    for (int i = 0; i < 200; ++i) {
        // random() % (39 * 1024) lies in 0..39935, so each picture is 1024 to 40959 bytes.
        std::size_t size = 1024 + random() % (39 * 1024);
        std::string picture(size, '\0');
        for (auto& c : picture)
            c = static_cast<char>(random() % 64); // compresses a little, as pictures do
        // Folders cycle with i % 5; every fourth picture (i = 0, 4, 8, ...) is stored, which makes
        // 50 of the 200.
        files.push_back({ std::string(folders[i % 5]) + "/picture_" + std::to_string(i) + ".png", std::move(picture), i % 4 == 0 });
    }
    return files;
}

void writeArchive(const fs::path& path, const std::vector<File>& files)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    // Failing to create the archive ends the whole program with status 1.
    if (!zip) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    for (auto& file : files) {
        zip_fileinfo info {};
        // The upper 16 bits of the external attributes hold a Unix mode, here a regular file with
        // mode 644.
        info.external_fa = static_cast<uLong>(0100644) << 16;
        // -MAX_WBITS selects raw deflate as zip entries require; version made by (3 << 8) | 20
        // names Unix as host, so unpackers read the mode above; return codes go unchecked.
        zipOpenNewFileInZip4(zip, file.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, file.stored ? 0 : Z_DEFLATED,
            Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, (3u << 8) | 20u, 0);
        zipWriteInFileInZip(zip, file.content.data(), static_cast<unsigned>(file.content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

double ours(const fs::path& archive, const fs::path& destination)
{
    auto start = Clock::now();
    // Only the library call is timed; a failed unpack ends the program rather than recording a
    // time.
    bool ok = RNZipArchive::unzipFileAtPath(archive.string(), destination.string());
    double ms = msSince(start);
    if (!ok) {
        std::fprintf(stderr, "RNZipArchive failed\n");
        std::exit(1);
    }
    return ms;
}

double unzipProgram(const fs::path& archive, const fs::path& destination)
{
    std::string a = archive.string();
    std::string d = destination.string();
    const char* argv[] = { "unzip", "-o", "-q", a.c_str(), "-d", d.c_str(), nullptr };
    // The clock starts before the spawn, so unzip's figure includes starting and reaping the
    // process.
    auto start = Clock::now();
    pid_t pid = 0;
    // Any nonzero return from posix_spawnp is reported as a missing program.
    if (posix_spawnp(&pid, "unzip", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        std::fprintf(stderr, "the unzip program is missing (Debian package unzip)\n");
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double ms = msSince(start);
    // Death by a signal or a nonzero exit status both count as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "unzip failed\n");
        std::exit(1);
    }
    return ms;
}

// print sorts a copy and takes the element at size / 2 as the median, the upper middle for even
// counts; with 15 rounds that is index 7. It needs at least one value, which rounds >= 1
// guarantees.
struct Range {
    std::vector<double> values;
    void print(const char* name, const char* unit) const
    {
        auto sorted = values;
        std::sort(sorted.begin(), sorted.end());
        std::printf("  %-36s min %7.2f  median %7.2f  max %7.2f %s\n", name, sorted.front(), sorted[sorted.size() / 2], sorted.back(), unit);
    }
};

}

int main(int argc, char** argv)
{
    // A non-numeric argument makes atoi return 0, which max raises to one round.
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::string pattern = (fs::temp_directory_path() / "cratemill-unzip-bench-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so `pattern` then names the folder it made.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::path root(pattern);
    auto files = bundleFiles();
    std::size_t bytes = 0;
    for (auto& f : files)
        bytes += f.content.size();
    fs::path archive = root / "bundle.zip";
    writeArchive(archive, files);
    fs::path mine = root / "ours";
    fs::path theirs = root / "unzip";
    fs::create_directories(mine);
    fs::create_directories(theirs);
    // The first unpack of each puts the earlier version in place.
    ours(archive, mine);
    unzipProgram(archive, theirs);

    Range ourTimes, unzipTimes, ratio;
    for (int round = 0; round < rounds; ++round) {
        double o, u;
        // Swapping the order each round makes each side run first in half of the rounds.
        if (round % 2 == 0) {
            o = ours(archive, mine);
            u = unzipProgram(archive, theirs);
        } else {
            u = unzipProgram(archive, theirs);
            o = ours(archive, mine);
        }
        ourTimes.values.push_back(o);
        unzipTimes.values.push_back(u);
        // Per-round ratio; above 1 means RNZipArchive was slower than unzip in that round.
        ratio.values.push_back(o / u);
    }
    std::printf("Unpacking over an existing version: %zu files, %.1f MB, archive %.1f MB, %d rounds, in %s\n", files.size(),
        static_cast<double>(bytes) / 1e6, static_cast<double>(fs::file_size(archive)) / 1e6, rounds, root.c_str());
    unzipTimes.print("unzip -o", "ms");
    ourTimes.print("RNZipArchive", "ms");
    ratio.print("RNZipArchive vs unzip (goal <= 1.2)", "x");
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing, so the exit status stays 0.
    fs::remove_all(root, ec);
    return 0;
}
