#include "platform/foundation/Digest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using fnd::Digest;

TEST(Digest, KnownVectors)
{
    struct Case {
        Digest::Algorithm algorithm;
        std::string text;
        const char* hex;
    };
    const Case cases[] = {
        { Digest::Algorithm::MD5, "", "d41d8cd98f00b204e9800998ecf8427e" },
        { Digest::Algorithm::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { Digest::Algorithm::MD5, "The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6" },
        { Digest::Algorithm::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { Digest::Algorithm::SHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { Digest::Algorithm::SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        // Bytes that are not text, a zero among them.
        { Digest::Algorithm::MD5, std::string("\x00\xFF", 2), "d07d34efac6328007ad67c7e0a985e00" },
    };
    for (auto& c : cases)
        EXPECT_EQ(Digest::hex(c.algorithm, c.text.data(), c.text.size()), c.hex) << c.text;

    EXPECT_EQ(Digest::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Digest::md5(fnd::Bytes { 'a', 'b', 'c' }), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Digest::sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Digest::sha256(fnd::Bytes {}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Digest, PiecesAndFiles)
{
    Digest digest(Digest::Algorithm::MD5);
    digest.update("The quick brown ");
    digest.update("fox jumps over the lazy dog");
    EXPECT_EQ(digest.finalHex(), "9e107d9d372bb6826bd81d3542a419d6");
    // The instance starts over after a result.
    digest.update("abc");
    EXPECT_EQ(digest.finalHex(), "900150983cd24fb0d6963f7d28e17f72");

    // A million "a" spans many read buffers.
    auto dir = std::filesystem::path(std::getenv("CRATEMILL_HOME"));
    auto file = dir / "million-a.bin";
    {
        std::ofstream out(file, std::ios::binary);
        out << std::string(1000000, 'a');
    }
    EXPECT_EQ(Digest::md5OfFile(file), "7707d6ae4e027c70eea2a935c2296f21");
    EXPECT_EQ(Digest::sha256OfFile(file), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");

    auto empty = dir / "empty.bin";
    std::ofstream(empty, std::ios::binary).close();
    EXPECT_EQ(Digest::md5OfFile(empty), "d41d8cd98f00b204e9800998ecf8427e");

    EXPECT_FALSE(Digest::md5OfFile(dir / "missing.bin"));
    EXPECT_FALSE(Digest::sha256OfFile(dir));
}
