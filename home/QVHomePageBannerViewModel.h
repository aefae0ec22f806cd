/*
 * Holds what one home banner or shortcut shows and where a tap on it leads, as an integer id and
 * optional strings, each with a getter and setter. Instances are made only through create, which
 * returns a shared owner, because the constructor is protected.
 */
#pragma once

#include "core/QVBaseViewModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One banner or shortcut item of the home list: what it shows and where a tap leads.
class QVHomePageBannerViewModel : public QVBaseViewModel {
public:
    // Each entry gives the type and the accessor pair this macro uses for the property, so the
    // names here must match the methods below.
    CM_PROPERTIES(QVHomePageBannerViewModel, QVBaseViewModel,
        (accessor, std::int64_t, itemId, setItemId),
        (accessor, std::optional<std::string>, title, setTitle),
        (accessor, std::optional<std::string>, webPath, setWebPath),
        (accessor, std::optional<std::string>, appPath, setAppPath),
        (accessor, std::optional<std::string>, imageUrl, setImageUrl));

    static std::shared_ptr<QVHomePageBannerViewModel> create()
    {
        return std::shared_ptr<QVHomePageBannerViewModel>(new QVHomePageBannerViewModel);
    }

    std::int64_t itemId() const { return m_itemId; }
    void setItemId(std::int64_t v) { m_itemId = v; }
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> v) { m_title = std::move(v); }
    const std::optional<std::string>& webPath() const { return m_webPath; }
    void setWebPath(std::optional<std::string> v) { m_webPath = std::move(v); }
    const std::optional<std::string>& appPath() const { return m_appPath; }
    void setAppPath(std::optional<std::string> v) { m_appPath = std::move(v); }
    const std::optional<std::string>& imageUrl() const { return m_imageUrl; }
    void setImageUrl(std::optional<std::string> v) { m_imageUrl = std::move(v); }

protected:
    QVHomePageBannerViewModel() = default;

private:
    std::int64_t m_itemId { 0 };
    std::optional<std::string> m_title;
    std::optional<std::string> m_webPath;
    std::optional<std::string> m_appPath;
    std::optional<std::string> m_imageUrl;
};
