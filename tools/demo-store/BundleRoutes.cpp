// The script bundle's hot update: the version query and the archive of a newer bundle, made on
// the first start from the application's built-in bundle with the next version number.

#include "Shared.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace demo {

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string md5Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("md5 failed");
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// The version after the built-in one: its last number raised by one ("1" -> "2", "1.4" -> "1.5").
std::string nextVersion(const std::string& version)
{
    auto end = version.find_last_of("0123456789");
    if (end == std::string::npos)
        return version + ".1";
    auto start = version.find_last_not_of("0123456789", end);
    start = start == std::string::npos ? 0 : start + 1;
    long long number = std::stoll(version.substr(start, end - start + 1));
    return version.substr(0, start) + std::to_string(number + 1) + version.substr(end + 1);
}

void addEntry(zipFile zip, const char* name, const std::string& content)
{
    zip_fileinfo info {}; // no dates: the same bundle always makes the same archive
    if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK
        || zipWriteInFileInZip(zip, content.data(), unsigned(content.size())) != ZIP_OK || zipCloseFileInZip(zip) != ZIP_OK)
        throw std::runtime_error(std::string("cannot add ") + name + " to the bundle archive");
}

struct Offer {
    std::string version;
    std::string fileName; // "<md5>.zip"
    std::string path;
};

// Makes (or finds) the archive of the bundle to offer: "Corvane.json" naming the new version
// and "Corvane.jsbundle", at the archive's top level, under the name of the archive's digest.
Offer prepareOffer(const DemoStore& store)
{
    const std::string& resources = store.options().resourcesFolder;
    json config = json::parse(readFile(resources + "/Corvane.json"));
    Offer offer;
    offer.version = nextVersion(config.value("bundleV", "1"));
    config["bundleV"] = offer.version;
    std::string script = readFile(resources + "/Corvane.jsbundle") + "\n// Bundle version " + offer.version + ", offered by the demo store.\n";

    std::string folder = store.options().dataFolder + "/bundle";
    std::filesystem::create_directories(folder);
    std::string temporary = folder + "/archive.tmp";
    zipFile zip = zipOpen(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot write " + temporary);
    addEntry(zip, "Corvane.json", config.dump(4) + "\n");
    addEntry(zip, "Corvane.jsbundle", script);
    if (zipClose(zip, nullptr) != ZIP_OK)
        throw std::runtime_error("cannot finish the bundle archive");
    std::string archive = readFile(temporary);
    offer.fileName = md5Hex(archive) + ".zip";
    offer.path = folder + "/" + offer.fileName;
    std::filesystem::rename(temporary, offer.path);
    log("offering script bundle " + offer.version + " as " + offer.fileName);
    return offer;
}

}

void addBundleRoutes(DemoStore& store)
{
    auto offer = std::make_shared<Offer>(prepareOffer(store));

    // Asked by the bundle updater, which sends no session and reads no envelope code but 200.
    store.api("GET", "/api/react/config/query", Access::Public, [offer](Call& call) {
        auto current = call.param("bundleV");
        if (!current || current->empty())
            refuse(Code::BadParameter, "参数“bundleV”不能为空");
        if (compareVersions(*current, offer->version) >= 0)
            return json { { "update", false }, { "bundleV", *current } };
        return json { { "update", true }, { "bundleV", offer->version }, { "bundleUrl", call.baseURL() + "bundle/" + offer->fileName },
            { "assets", json::array() } };
    });

    store.page("GET", "/bundle/([0-9a-f]{32}\\.zip)", [offer](Call& call) {
        if (call.segment(1) != offer->fileName) {
            call.response.status = 404;
            call.response.set_content("没有这个版本的脚本包\n", "text/plain; charset=utf-8");
            return;
        }
        call.response.set_content(readFile(offer->path), "application/zip");
    });
}

}
