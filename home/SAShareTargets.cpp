/*
 * Creates the three desktop share targets and the actions behind them. targets() wraps copyLink,
 * openInBrowser and saveImage in handlers that capture the link or the image by value, so the
 * actions still work after the caller's arguments are gone. saveImage encodes the image once, then
 * probes numbered file names through writeNewFile. That helper creates a file exclusively and
 * reports whether a failure was only a name clash.
 */
#include "home/SAShareTargets.h"

#include "home/SAShareBaseActivity.h"
#include "platform/gfx/Image.h"
#include "platform/kit/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "ui/QVMainRouter.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// This caps the name search: after 10000 taken names, saveImage gives up.
constexpr int MaxNameAttempts = 10000;

// Creates the file only when nothing (not even a dangling link) has that name yet.
bool writeNewFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, bool& nameTaken)
{
    nameTaken = false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Only EEXIST counts as a taken name; any other error, such as missing permission, is reported
    // as a real failure.
    if (fd < 0) {
        nameTaken = errno == EEXIST;
        return false;
    }
    std::size_t written = 0;
    // The loop retries short writes and writes interrupted by EINTR; a zero-byte write or any
    // other error ends it early.
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    bool ok = written == bytes.size();
    // close is the left operand, so it always runs, even after a short write; a failing close also
    // counts as failure.
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

}

std::vector<std::shared_ptr<SAShareBaseActivity>> SAShareTargets::targets(const std::string& link, std::shared_ptr<gfx::Image> image)
{
    // Each target gets its own copy of this dictionary in its userInfo.
    fnd::Value::Dictionary info { { "link", fnd::Value(link) } };

    // An empty link leaves the pasteboard untouched.
    auto copy = SAShareBaseActivity::initWithActionHandler([link](std::int32_t) {
        if (!link.empty())
            copyLink(link);
    });
    copy->setTag(CopyLinkTag);
    copy->setTitle("复制链接");
    copy->setThumbImage(gfx::Image::named("ShareCopyLink"));
    copy->setUserInfo(fnd::Value(info));

    // This handler does not check the link itself; it relies on openInBrowser's URL check.
    auto open = SAShareBaseActivity::initWithActionHandler([link](std::int32_t) { openInBrowser(link); });
    open->setTag(OpenInBrowserTag);
    open->setTitle("在浏览器中打开");
    open->setThumbImage(gfx::Image::named("ShareOpenBrowser"));
    open->setUserInfo(fnd::Value(info));

    // The shared_ptr keeps the picture alive for as long as the target exists; with a null image,
    // choosing the target does nothing.
    auto save = SAShareBaseActivity::initWithActionHandler([image](std::int32_t) {
        if (image)
            saveImage(*image);
    });
    save->setTag(SaveImageTag);
    save->setTitle("保存图片");
    save->setThumbImage(gfx::Image::named("ShareSaveImage"));
    save->setUserInfo(fnd::Value(info));

    return { copy, open, save };
}

void SAShareTargets::copyLink(const std::string& link)
{
    ui::Pasteboard::generalPasteboard().setString(link);
}

bool SAShareTargets::openInBrowser(const std::string& link)
{
    // Anything that fails the router's secure-URL check returns false without reaching the
    // application.
    if (!QVMainRouter::isSecureWebURL(link))
        return false;
    return ui::Application::sharedApplication()->openURL(link);
}

std::optional<std::filesystem::path> SAShareTargets::saveImage(const gfx::Image& image)
{
    auto bytes = image.pngData();
    if (bytes.empty())
        return std::nullopt;
    auto folder = kit::PhotoLibrary::shared().picturesFolder();
    std::error_code ec;
    // The error is ignored on purpose: an existing folder is fine, and any real failure, including
    // a file sitting at that path, is caught by the is_directory check. Only the last path
    // component is created.
    std::filesystem::create_directory(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        return std::nullopt;
    // For example, if "Cratemill 1.png" and "Cratemill 2.png" exist, the third attempt creates
    // "Cratemill 3.png".
    for (int n = 1; n <= MaxNameAttempts; ++n) {
        auto path = folder / ("Cratemill " + std::to_string(n) + ".png");
        bool taken = false;
        if (writeNewFile(path, bytes, taken))
            return path;
        // A failure that is not a clash would repeat with any other name, so the search stops at
        // once.
        if (!taken)
            return std::nullopt;
    }
    return std::nullopt;
}
