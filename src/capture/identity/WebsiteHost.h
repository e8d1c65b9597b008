#pragma once

#include <QString>

namespace orvanthelix {

// The lower-case host of an http or https address without user info; empty
// for any other text. The address is parsed strictly, so a text that is not
// a well-formed URL has no host.
QString websiteHost(const QString& url);

// The host an address field shows: the field's text as an address, else,
// for a text typed without a scheme ("example.org/path", "localhost:8080"),
// the host it names when read as https, provided that host has a dot or is
// "localhost". A text with "://", a space or an "@" that is no valid address
// gives nothing (no guessing at user info or sentences).
QString urlBarHost(const QString& value);

} // namespace orvanthelix
