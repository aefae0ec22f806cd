/*
 * Each log method puts its own fields in a dictionary and hands it to record, which adds the event
 * name and the attributes, keeps the event in memory and appends it as one line to the report log.
 * An optional argument that is absent is still written under its key, holding an empty Value.
 * Attributes that are not a dictionary, the default empty Value included, are stored as an empty
 * dictionary, so every event carries an "attributes" dictionary. Events are recorded in call
 * order, which is the order events() gives them.
 */
#include "platform/kit/Analytics.h"

#include "platform/kit/detail/ReportLog.h"

namespace kit {

namespace {

// Keeps a key present in the event even when the argument was not given; for example, logAddToCart
// with no price still writes "price", holding an empty Value.
template<class T>
fnd::Value optionalValue(const std::optional<T>& v)
{
    return v ? fnd::Value(*v) : fnd::Value();
}

}

Analytics& Analytics::sharedInstance()
{
    // A function-local static, built on the first call; the private constructor makes this the
    // only instance.
    static Analytics instance;
    return instance;
}

void Analytics::record(const std::string& event, fnd::Value fields, const fnd::Value& attributes)
{
    fields.set("event", event);
    // Attributes pass through detail::withoutSecrets before they are stored or written, so both
    // the in-memory copy and the log line lack the keys it drops.
    fields.set("attributes", attributes.isDictionary() ? detail::withoutSecrets(attributes) : fnd::Value::dictionary());
    // The in-memory list grows with every event and only resetForTesting empties it; the same
    // dictionary is then written to the log file.
    m_events.push_back(fields);
    detail::appendReportLine(LogFileName, fields);
}

void Analytics::logContentView(const std::string& name, const std::optional<std::string>& type,
    const std::optional<std::string>& contentId, const fnd::Value& attributes)
{
    record("contentView", fnd::Value::dictionary({ { "name", name }, { "type", optionalValue(type) }, { "id", optionalValue(contentId) } }),
        attributes);
}

void Analytics::logLogin(const std::string& method, bool success, const fnd::Value& attributes)
{
    record("login", fnd::Value::dictionary({ { "method", method }, { "success", success } }), attributes);
}

void Analytics::logSignUp(const std::string& method, bool success, const fnd::Value& attributes)
{
    record("signUp", fnd::Value::dictionary({ { "method", method }, { "success", success } }), attributes);
}

void Analytics::logSearch(const std::string& query, const fnd::Value& attributes)
{
    record("search", fnd::Value::dictionary({ { "query", query } }), attributes);
}

void Analytics::logCustomEvent(const std::string& name, const fnd::Value& attributes)
{
    record("custom", fnd::Value::dictionary({ { "name", name } }), attributes);
}

void Analytics::logAddToCart(std::optional<double> price, const std::optional<std::string>& currency,
    const std::optional<std::string>& name, const std::optional<std::string>& type, const std::optional<std::string>& itemId,
    const fnd::Value& attributes)
{
    record("addToCart",
        fnd::Value::dictionary({ { "price", optionalValue(price) }, { "currency", optionalValue(currency) }, { "name", optionalValue(name) },
            { "type", optionalValue(type) }, { "id", optionalValue(itemId) } }),
        attributes);
}

void Analytics::logPurchase(std::optional<double> price, const std::optional<std::string>& currency, bool success,
    const std::optional<std::string>& name, const std::optional<std::string>& type, const std::optional<std::string>& itemId,
    const fnd::Value& attributes)
{
    record("purchase",
        fnd::Value::dictionary({ { "price", optionalValue(price) }, { "currency", optionalValue(currency) }, { "success", success },
            { "name", optionalValue(name) }, { "type", optionalValue(type) }, { "id", optionalValue(itemId) } }),
        attributes);
}

}
