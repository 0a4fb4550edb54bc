#pragma once
// Handing an address (a tel: URL) to the desktop's handler for its scheme through xdg-open,
// and telling whether it was taken: the desktop service of Qt only says whether xdg-open
// started, not whether anything handles the address.

#include <QString>

namespace oravel {

enum class UrlOpenResult {
    Opened,     // a handler took it (or is still running after the wait)
    NoHandler,  // nothing handles the scheme, or xdg-open is missing
    Failed      // a handler was found and failed
};

// Asks xdg-mime for the program registered for the scheme of `url` (none: NoHandler), then runs
// `opener` (xdg-open unless another is given) on `url` and waits up to `waitMs` for each answer,
// letting window events run meanwhile; an opener still running then counts as opened (a
// handler that stays in the foreground, such as a softphone started for the call).
UrlOpenResult OpenUrlWithDesktop(const QString& url, int waitMs = 5000,
                                 const QString& opener = QStringLiteral("xdg-open"));

}  // namespace oravel
