#include "ui/NSString+EncodeURIComponent.h"

#include "platform/foundation/URLEncoding.h"

std::string encodeURIComponent(std::string_view text)
{
    // What the URL escaping keeps less the extra reserved characters is exactly the unreserved set.
    return fnd::URLEncoding::escapingComponent(text);
}
