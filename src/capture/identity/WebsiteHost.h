#pragma once

#include <QString>

namespace orvanthelix {

// The lower-case host of an http or https address without user info; empty
// for any other text. The address is parsed strictly, so a text that is not
// a well-formed URL has no host.
QString websiteHost(const QString& url);

} // namespace orvanthelix
