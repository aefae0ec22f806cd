// cratemill-demo-store: a store API server of its own on 127.0.0.1 for trying the application
// without a real store. It speaks the wire format of a real store and shares no code with the
// application.
//
//   cratemill-demo-store [--port N] [--data FOLDER] [--url-file FILE] [--exit-with-parent]
//                        [--approve-after SECONDS] [--world FILE] [--pictures FOLDER] [--resources FOLDER]
//                        [--clock MOMENT]
//
// Its state lives in FOLDER (by default "demo-store" in the application's data folder:
// $CRATEMILL_HOME, else $XDG_DATA_HOME/cratemill, else ~/.local/share/cratemill), seeded on the
// first start from the world file. Once it listens it prints its address and the file of its
// certificate authority, and writes both, one a line, into the URL file when one is named.
//
// --clock starts the store's clock at another moment than now ("2027-01-01 00:30" in the local
// time zone, or "@" and seconds since 1970), from which it runs on: the seeded history, new
// orders, reviews and every date of the replies follow it. Tests use it to run at a given hour.

#include "DemoStore.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}

// Where the application keeps its data; the demo store keeps its own inside.
std::string applicationDataFolder()
{
    if (auto home = environment("CRATEMILL_HOME"); !home.empty())
        return home;
    if (auto data = environment("XDG_DATA_HOME"); !data.empty())
        return data + "/cratemill";
    return environment("HOME") + "/.local/share/cratemill";
}

std::string programFolder()
{
    std::error_code error;
    auto path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : path.parent_path().string();
}

int usage(const char* message)
{
    std::fprintf(stderr, "cratemill-demo-store: %s\n"
                         "usage: cratemill-demo-store [--port N] [--data FOLDER] [--url-file FILE] [--exit-with-parent]\n"
                         "       [--approve-after SECONDS] [--world FILE] [--pictures FOLDER] [--resources FOLDER]\n"
                         "       [--clock \"yyyy-MM-dd HH:mm[:ss]\" | @SECONDS]\n",
        message);
    return 2;
}

// The world's first account and its SMS code rule, for whoever starts the store.
void printDemoAccount(const std::string& worldFile)
{
    std::ifstream in(worldFile);
    auto world = demo::json::parse(in, nullptr, false);
    if (world.is_discarded())
        return;
    try {
        auto& account = world.at("stores").at(0).at("accounts").at(0);
        std::printf("cratemill-demo-store: demo account %s, password %s\n", account.at("mobile").get<std::string>().c_str(),
            account.at("password").get<std::string>().c_str());
        std::printf("cratemill-demo-store: SMS code %s for every registration and password reset (also written to the log)\n",
            world.at("settings").at("smsCode").get<std::string>().c_str());
    } catch (const std::exception&) {
    }
}

void writeAtomically(const std::string& path, const std::string& content)
{
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << content;
        if (!out)
            throw std::runtime_error("cannot write " + temporary);
    }
    fs::rename(temporary, path);
}

}

int main(int argc, char** argv)
{
    // Everything the store writes (database, certificates, keys) is its owner's alone.
    ::umask(077);

    demo::DemoStore::Options options;
    std::string here = programFolder();
    options.worldFile = here + "/world.json";
    options.picturesFolder = here + "/pictures";
    options.resourcesFolder = here + "/resources";
    std::string urlFile;
    bool exitWithParent = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(argument + " needs a value");
            return argv[++i];
        };
        try {
            if (argument == "--port")
                options.port = std::stoi(value());
            else if (argument == "--data")
                options.dataFolder = value();
            else if (argument == "--world")
                options.worldFile = value();
            else if (argument == "--pictures")
                options.picturesFolder = value();
            else if (argument == "--resources")
                options.resourcesFolder = value();
            else if (argument == "--url-file")
                urlFile = value();
            else if (argument == "--approve-after")
                options.approveAfterSeconds = std::stoll(value());
            else if (argument == "--clock") {
                auto text = value();
                auto moment = demo::parseMoment(text);
                if (!moment)
                    return usage(("--clock takes \"yyyy-MM-dd HH:mm[:ss]\" (local time) or @SECONDS, not " + text).c_str());
                demo::setClock(*moment);
            } else if (argument == "--exit-with-parent")
                exitWithParent = true;
            else
                return usage(("unknown option " + argument).c_str());
        } catch (const std::exception& error) {
            return usage(error.what());
        }
    }
    if (options.port < 0 || options.port > 65535)
        return usage("the port must lie between 0 and 65535");
    if (options.dataFolder.empty())
        options.dataFolder = applicationDataFolder() + "/demo-store";
    // Folders named relative to the working folder (a relative data folder had no parent to make).
    for (auto* folder : { &options.dataFolder, &options.worldFile, &options.picturesFolder, &options.resourcesFolder })
        *folder = fs::absolute(*folder).lexically_normal().string();
    if (exitWithParent) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() == 1)
            return 0;
    }

    // Ctrl-C and SIGTERM end the server cleanly: a thread of its own waits for them.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    try {
        fs::create_directories(fs::path(options.dataFolder).parent_path());
        demo::DemoStore store(options);
        std::string url = store.bind();
        // Stopping waits for idle connections to close, which a client may keep for minutes:
        // when they do not end at once, the database is closed and the process ends.
        std::mutex served;
        std::condition_variable servedChanged;
        bool serving = true;
        std::thread waiter([&store, stopping, &served, &servedChanged, &serving] {
            int signal = 0;
            sigwait(&stopping, &signal);
            demo::log(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
            store.stop();
            std::unique_lock lock(served);
            if (!servedChanged.wait_for(lock, std::chrono::milliseconds(300), [&] { return !serving; })) {
                store.closeForExit();
                demo::log("stopped");
                std::fflush(nullptr);
                std::_Exit(0);
            }
        });
        std::printf("cratemill-demo-store: listening on %s\ncratemill-demo-store: certificate authority %s\n", url.c_str(),
            store.authorityFile().c_str());
        printDemoAccount(options.worldFile);
        std::fflush(stdout);
        if (!urlFile.empty())
            writeAtomically(urlFile, url + "\n" + store.authorityFile() + "\n");
        store.serve();
        {
            std::lock_guard lock(served);
            serving = false;
        }
        servedChanged.notify_all();
        waiter.join();
        demo::log("stopped");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cratemill-demo-store: %s\n", error.what());
        return 1;
    }
    return 0;
}
