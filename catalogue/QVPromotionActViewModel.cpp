/*
 * The activity model builds its fetch command lazily, once, and shares it with its copies. Running
 * the command requests the activity by id and refreshes this model from the reply's "act"
 * dictionary.
 */
#include "catalogue/QVPromotionActViewModel.h"

#include "net/QVPromoteService.h"

CM_DEFINE_CLASS(QVPromotionActViewModel)

std::string QVPromotionActViewModel::agentName() const
{
    // A missing name is stored as an empty string, so this and later calls return "".
    if (!m_agentName)
        m_agentName = std::string();
    return *m_agentName;
}

std::shared_ptr<QVPromotionActViewModel> QVPromotionActViewModel::copy()
{
    auto self = std::static_pointer_cast<QVPromotionActViewModel>(shared_from_this());
    auto copy = QVBaseViewModel::initWithInfo<QVPromotionActViewModel>(fnd::Value(self));
    // The copy shares this command, which holds the original weakly, so running it from the copy
    // refreshes the original, not the copy.
    copy->setFetchActCMD(fetchActCMD());
    return copy;
}

std::shared_ptr<QVPromotionActViewModel::FetchCommand> QVPromotionActViewModel::fetchActCMD()
{
    if (m_fetchActCMD)
        return m_fetchActCMD;
    std::weak_ptr<QVPromotionActViewModel> weak = std::static_pointer_cast<QVPromotionActViewModel>(shared_from_this());
    m_fetchActCMD = FetchCommand::create([weak](const fnd::Value&) {
        auto self = weak.lock();
        // Once the model is gone the command yields an empty signal and requests nothing.
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        return QVPromoteService::promoteActivity(self->activityId()).doNext([weak](const fnd::Value& data) {
            auto self = weak.lock();
            // Replies without an "act" dictionary leave the model unchanged.
            if (self && data["act"].isDictionary())
                self->setupWithInfo(data["act"]);
        });
    });
    return m_fetchActCMD;
}
