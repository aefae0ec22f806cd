#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SAShareBaseActivity;

namespace gfx {
class Image;
}

// The share targets this desktop can carry out: copying a link, opening it in the desktop's
// browser, and saving a picture into the user's Pictures folder.
class SAShareTargets {
public:
    enum Tag { CopyLinkTag = 1, OpenInBrowserTag = 2, SaveImageTag = 3 };

    // "复制链接", "在浏览器中打开" and "保存图片", in that order, for the link and the picture;
    // each with its tag, its icon and the link in its userInfo ("link"). A target without its
    // link or picture does nothing when chosen.
    static std::vector<std::shared_ptr<SAShareBaseActivity>> targets(const std::string& link, std::shared_ptr<gfx::Image> image);

    // Puts the link on the general pasteboard.
    static void copyLink(const std::string& link);
    // Hands an https link (with a host, no spaces or control characters) to the application's
    // URL opener; anything else opens nothing. Whether it was handed on.
    static bool openInBrowser(const std::string& link);
    // Writes the picture as a PNG into the Pictures folder (made when missing) under a new name
    // ("Cratemill 1.png", "Cratemill 2.png", ...): an existing file or link is never written over
    // or followed. The new file's path, or nothing when it could not be written.
    static std::optional<std::filesystem::path> saveImage(const gfx::Image&);
};
