/*
 * Tests HTTPS trust, multipart uploads and file downloads. HTTPSTest pings an https loopback
 * server under different trusted authorities. MultipartTest checks how parameters and file parts
 * travel and that names cannot inject header lines. DownloadTest writes into a downloads folder
 * under CRATEMILL_HOME, emptied for each test, and checks that only a successful download leaves a
 * file.
 */
#include "NetFixture.h"

#include "platform/net/MultipartFormData.h"
#include "platform/net/URLError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class HTTPSTest : public NetFixture {
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        secure = std::make_unique<LoopbackServer>(LoopbackServer::Scheme::HTTPS);
        secure->route("GET", "/api/ping", LoopbackServer::Reply::json(R"({"pong":1})"));
    }
    void TearDown() override
    {
        drain();
        secure.reset();
        NetFixture::TearDown();
    }
    // Each ping uses a fresh session on the https server, under whatever authority file is set at
    // that moment.
    Outcome ping()
    {
        Outcome outcome;
        net::SessionManager::create(secure->baseURL())->GET("api/ping", {}, outcome.success(), outcome.failure());
        EXPECT_TRUE(finish(outcome));
        return outcome;
    }
    std::unique_ptr<LoopbackServer> secure;
};

TEST_F(HTTPSTest, ACertificateFromTheTrustedAuthoritySucceeds)
{
    // Trusting the server's own authority lets the handshake succeed.
    net::TLSSettings::setCertificateAuthorityFile(secure->certificate()->authorityFile());
    auto outcome = ping();
    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription() << " / " << outcome.error->localizedFailureReason().value_or("");
    EXPECT_EQ(outcome.value, fnd::Value::dictionary({ { "pong", 1 } }));
}

TEST_F(HTTPSTest, AnUntrustedCertificateFailsWithMinus1200)
{
    auto stranger = ThrowawayCertificate::create();
    // An unrelated certificate's authority and the system authorities (nullopt) both reject the
    // server's certificate with -1200.
    for (std::optional<std::string> authorities : { std::optional<std::string>(stranger->authorityFile()), std::optional<std::string>() }) {
        SCOPED_TRACE(authorities.value_or("system authorities"));
        net::TLSSettings::setCertificateAuthorityFile(authorities);
        auto outcome = ping();
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), "NSURLErrorDomain");
        EXPECT_EQ(outcome.error->code(), -1200);
        EXPECT_TRUE(outcome.error->localizedFailureReason());
    }
    // The server recorded no request, so nothing went out over the failed connection.
    EXPECT_TRUE(secure->requests().empty()) << "nothing may be sent over an unverified connection";
}

class MultipartTest : public NetFixture { };

TEST_F(MultipartTest, ParametersBecomeFieldsAndFilePartsKeepTheirNameFileNameTypeAndBytes)
{
    server->route("POST", "/api/store/photo", LoopbackServer::Reply::json(R"({"data":{"code":200}})"));
    // The bytes include CR LF, two dashes, NUL and 0xFF, so any change to the bytes or a split at
    // a boundary-like sequence would show.
    fnd::Bytes photo { 0xFF, 0xD8, 0x00, '\r', '\n', '-', '-', 0x7F, 0xFF, 0xD9 };
    Outcome outcome;
    session->multipartPOST("/api/store/photo", fnd::Value::dictionary({ { "storeId", 42 }, { "kind", "front" } }),
        [&](net::MultipartFormData& form) { form.appendFilePart(photo, "file", "photo.jpg", "image/jpeg"); },
        outcome.success(), outcome.failure());
    ASSERT_TRUE(finish(outcome));
    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();

    auto request = server->requests().back();
    EXPECT_EQ(request.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
    // Two parameter fields plus the file part.
    ASSERT_EQ(request.parts.size(), 3u);
    auto storeId = request.part("storeId");
    ASSERT_TRUE(storeId);
    // Numbers are sent as their decimal text, and plain fields have no file name.
    EXPECT_EQ(storeId->content, "42");
    EXPECT_EQ(storeId->fileName, "");
    EXPECT_EQ(request.part("kind")->content, "front");
    auto file = request.part("file");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->fileName, "photo.jpg");
    EXPECT_EQ(file->contentType, "image/jpeg");
    EXPECT_EQ(file->content, std::string(photo.begin(), photo.end()));
}

TEST_F(MultipartTest, NamesCannotBreakOutOfTheirHeader)
{
    // A fixed boundary makes the whole body predictable.
    net::MultipartFormData form("XyZ");
    form.appendFilePart({ 'a' }, "fi\"eld", "evil.jpg\"\r\nX-Injected: 1", "image/jpeg\r\nX-Other: 2");
    std::string body = form.body();
    // The quote becomes %22 and CR and LF become %0D and %0A in the name, file name and content
    // type, so no extra header line appears.
    EXPECT_EQ(body,
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"fi%22eld\"; filename=\"evil.jpg%22%0D%0AX-Injected: 1\"\r\n"
        "Content-Type: image/jpeg%0D%0AX-Other: 2\r\n"
        "\r\n"
        "a\r\n"
        "--XyZ--\r\n");
}

class DownloadTest : public NetFixture {
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        folder = fs::path(std::getenv("CRATEMILL_HOME")) / "downloads";
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    std::vector<std::string> filesInFolder() const
    {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path folder;
};

TEST_F(DownloadTest, TheBodyArrivesAtTheDestinationAndNothingElseStays)
{
    // 100000 bytes following i * 7 mod 251, which includes NUL and cycles through every value
    // below 251.
    std::string archive(100000, '\0');
    for (std::size_t i = 0; i < archive.size(); ++i)
        archive[i] = static_cast<char>(i * 7 % 251);
    server->route("GET", "/bundles/0123abcd.zip", LoopbackServer::Reply::text(archive, "application/zip"));
    auto destination = (folder / "0123abcd.zip").string();
    Outcome outcome;
    auto task = session->downloadTask(server->baseURL() + "bundles/0123abcd.zip", destination, outcome.download());
    EXPECT_TRUE(task->isDownload());
    // The download is listed in the session's tasks while it runs and leaves the list once it
    // ends.
    EXPECT_EQ(session->tasks().size(), 1u);
    ASSERT_TRUE(finish(outcome));
    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
    EXPECT_TRUE(session->tasks().empty());
    std::ifstream file(destination, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, archive);
    // Only the destination remains, so no partial or temporary file was left.
    EXPECT_EQ(filesInFolder(), std::vector<std::string> { "0123abcd.zip" });
}

TEST_F(DownloadTest, FailuresLeaveNoFileBehind)
{
    server->route("GET", "/missing.zip", LoopbackServer::Reply::text("gone", "text/plain", 404));
    server->drop("GET", "/dropped.zip");
    auto gate = server->hold("GET", "/slow.zip", LoopbackServer::Reply::text(std::string(5000, 'x'), "application/zip"));

    Outcome missing, dropped, cancelled, noFolder;
    // Relative names resolve against the session's base URL.
    session->downloadTask("missing.zip", (folder / "missing.zip").string(), missing.download());
    session->downloadTask("dropped.zip", (folder / "dropped.zip").string(), dropped.download());
    auto slow = session->downloadTask("slow.zip", (folder / "slow.zip").string(), cancelled.download());
    // A destination in a folder that does not exist fails with -3000.
    session->downloadTask("missing.zip", (folder / "no" / "such" / "folder.zip").string(), noFolder.download());
    ASSERT_TRUE(gate->waitForArrival());
    // Cancelled after the request reached the server, while its reply is still held.
    slow->cancel();
    ASSERT_TRUE(runUntil([&] { return missing.done() && dropped.done() && cancelled.done() && noFolder.done(); }));
    gate->release();
    drain();

    EXPECT_EQ(missing.code(), -1011);
    EXPECT_EQ(net::URLError::statusCode(*missing.error), 404);
    EXPECT_EQ(dropped.code(), -1005);
    EXPECT_EQ(cancelled.code(), -999);
    EXPECT_EQ(noFolder.code(), -3000);
    // The cancelled download ended once, even after the held reply was released and drained.
    EXPECT_EQ(cancelled.calls, 1);
    EXPECT_TRUE(filesInFolder().empty());
}

}
