/*
 * Turns address text into one canonical percent-encoded string plus offset ranges into it, and
 * reads every component back by cutting that string. Parsing cuts from the outside in: scheme,
 * fragment, query, authority, and what remains is the path. The appending methods splice encoded
 * text into the stored string and parse the result again, so offsets are computed in one place
 * only. That works because encoding keeps valid escapes, which leaves canonical text unchanged on
 * a second pass. The percent helpers at the end also serve callers that build or decode single
 * pieces.
 */
#include "Foundation/URL.hpp"

#include <cctype>

#include "Foundation/SafeAddress.hpp"

namespace {

// Parsing leaves these as they stand, since "&" or "=" may be separating items in a query;
// encodeUnreserved escapes them, so an added value cannot split one.
constexpr std::string_view kSubDelims = "!$&'()*+,;=";

// These tests compare ASCII ranges and ignore the locale, so a byte of a multi-byte UTF-8
// character fails all of them and ends up escaped or refused.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelim(char c) { return kSubDelims.find(c) != std::string_view::npos; }

// Callers check isHex first; any other character gives a meaningless number. The cast keeps a
// negative char out of tolower, where it would be undefined.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    return (std::tolower(static_cast<unsigned char>(c)) - 'a') + 10;
}

void appendEscape(std::string& out, unsigned char byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    out += '%';
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

// Both digits must lie inside text: "%2" at the very end is no escape, and its "%" is then treated
// as a plain character.
bool startsEscape(std::string_view text, std::size_t i) {
    return text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]);
}

// Appends raw, keeping unreserved characters, valid escapes and the allowed delimiters, and
// percent-encoding every other byte.
void appendEncoded(std::string& out, std::string_view raw, std::string_view allowed) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        // A valid escape is copied with its digits in the case they came in, so "%2f" and "%2F"
        // stay different texts and their URLs compare unequal.
        if (startsEscape(raw, i)) {
            out.append(raw.substr(i, 3));
            i += 2;
        } else if (isUnreserved(c) || isSubDelim(c) || allowed.find(c) != std::string_view::npos) {
            out += c;
        } else {
            // A "%" that starts no escape lands here too: "50%" becomes "50%25", which a later
            // pass recognises as an escape and leaves alone.
            appendEscape(out, static_cast<unsigned char>(c));
        }
    }
}

bool isValidScheme(std::string_view scheme) {
    if (scheme.empty() || !isAlpha(scheme.front())) return false;
    for (char c : scheme)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// Takes the text between the brackets in one of two forms: "v", hex digits, "." and an address
// ("v1.a"), or hex digits and dots with at least one colon.
bool isValidIPLiteral(std::string_view literal) {
    if (literal.empty()) return false;
    if (literal.front() == 'v' || literal.front() == 'V') {
        std::size_t dot = literal.find('.');
        // A dot at index 1 would leave no version digit after the "v", and a dot in last place no
        // address.
        if (dot == std::string_view::npos || dot < 2 || dot + 1 >= literal.size()) return false;
        for (std::size_t i = 1; i < dot; ++i)
            if (!isHex(literal[i])) return false;
        for (char c : literal.substr(dot + 1))
            if (!isUnreserved(c) && !isSubDelim(c) && c != ':') return false;
        return true;
    }
    bool hasColon = false;
    for (char c : literal) {
        if (c == ':') hasColon = true;
        else if (!isHex(c) && c != '.') return false;
    }
    return hasColon;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    // Encoding at most triples the text, which must stay within the ranges' 32 bits.
    if (text.empty() || text.size() > (std::size_t{1} << 30)) return std::nullopt;
    URL url;
    // An alias of the stored text: ranges are taken from out.size() around each append, so they
    // index the encoded form, whose positions drift from the input's with every escape added.
    std::string& out = url.text_;
    out.reserve(text.size());

    // Only a colon ahead of any "/", "?" or "#" can end a scheme; in "a/b:c" the slash comes
    // first, so the colon belongs to the path.
    std::size_t delimiter = text.find_first_of(":/?#");
    std::string_view rest = text;
    if (delimiter != std::string_view::npos && text[delimiter] == ':') {
        std::string_view scheme = text.substr(0, delimiter);
        // A colon in the first segment is either a scheme or a malformed relative reference.
        if (!isValidScheme(scheme)) return std::nullopt;
        url.scheme_ = range(0, scheme.size());
        out.append(scheme);
        out += ':';
        rest = text.substr(delimiter + 1);
    }

    std::string_view fragment, query;
    bool hasFragment = false, hasQuery = false;
    // The fragment has to go before the query is looked for, because it may hold a "?": "p#a?b"
    // has the fragment "a?b" and no query.
    if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
        hasFragment = true;
    }
    if (std::size_t question = rest.find('?'); question != std::string_view::npos) {
        query = rest.substr(question + 1);
        rest = rest.substr(0, question);
        hasQuery = true;
    }

    std::string_view path = rest;
    if (rest.starts_with("//")) {
        // Query and fragment are already gone, so the authority ends at the next slash or at the
        // end of rest.
        std::size_t authorityEnd = rest.find('/', 2);
        std::string_view authority =
            rest.substr(2, authorityEnd == std::string_view::npos ? std::string_view::npos : authorityEnd - 2);
        path = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
        out += "//";
        std::string_view hostAndPort = authority;
        // The last "@" separates the user part, and earlier ones are escaped: "a@b@h" gives the
        // user "a%40b" and the host "h". A password stays inside that part, after its colon.
        if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
            std::size_t begin = out.size();
            appendEncoded(out, authority.substr(0, at), ":");
            url.user_ = range(begin, out.size());
            out += '@';
            hostAndPort = authority.substr(at + 1);
        }
        std::string_view port;
        bool hasPort = false;
        // The bracketed form is handled apart because its colons belong to the address; only a
        // colon straight after "]" starts a port.
        if (hostAndPort.starts_with('[')) {
            std::size_t close = hostAndPort.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            std::string_view literal = hostAndPort.substr(1, close - 1);
            if (!isValidIPLiteral(literal)) return std::nullopt;
            out += '[';
            url.host_ = range(out.size(), out.size() + literal.size());
            out.append(literal);
            out += ']';
            std::string_view after = hostAndPort.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':') return std::nullopt;
                port = after.substr(1);
                hasPort = true;
            }
        } else {
            // The first colon ends the host, so a second one falls into the port and fails the
            // digit check there.
            std::size_t colon = hostAndPort.find(':');
            std::string_view host = hostAndPort.substr(0, colon);
            if (colon != std::string_view::npos) {
                port = hostAndPort.substr(colon + 1);
                hasPort = true;
            }
            std::size_t begin = out.size();
            for (std::size_t i = 0; i < host.size(); ++i) {
                char c = host[i];
                if (startsEscape(host, i)) {
                    out.append(host.substr(i, 3));
                    i += 2;
                } else if (isUnreserved(c) || isSubDelim(c)) {
                    out += c;
                } else if (static_cast<unsigned char>(c) >= 0x80) {
                    appendEscape(out, static_cast<unsigned char>(c));
                } else {
                    return std::nullopt;  // blanks, "<", "%" without an escape ...: not a host
                }
            }
            url.host_ = range(begin, out.size());
        }
        if (hasPort) {
            for (char c : port)
                if (!isDigit(c)) return std::nullopt;
            // The length is tested first so that stoi never sees a number too large for int. An
            // empty port ("h:") passes and keeps its colon in the text.
            if (port.size() > 5 || (!port.empty() && std::stoi(std::string(port)) > 65535)) return std::nullopt;
            out += ':';
            url.port_ = range(out.size(), out.size() + port.size());
            out.append(port);
        }
    }

    std::size_t pathBegin = out.size();
    // The path range is set even when the path is empty, unlike the ranges of the optional
    // components.
    appendEncoded(out, path, ":@/");
    url.path_ = range(pathBegin, out.size());
    if (hasQuery) {
        out += '?';
        std::size_t begin = out.size();
        // "?" may stay literal after the first one; "#" may not, so a second "#" inside the
        // fragment becomes "%23".
        appendEncoded(out, query, ":@/?");
        url.query_ = range(begin, out.size());
    }
    if (hasFragment) {
        out += '#';
        std::size_t begin = out.size();
        appendEncoded(out, fragment, ":@/?");
        url.fragment_ = range(begin, out.size());
    }
    return url;
}

std::optional<std::string> URL::component(const Range& range) const {
    // The flag, not the length, tells absent from empty: "p?" has the query "", "p" has none.
    if (!range.present) return std::nullopt;
    return text_.substr(range.begin, range.end - range.begin);
}

std::optional<std::string> URL::scheme() const { return component(scheme_); }
std::optional<std::string> URL::user() const { return component(user_); }
std::optional<std::string> URL::host() const { return component(host_); }
std::optional<std::string> URL::query() const { return component(query_); }
std::optional<std::string> URL::fragment() const { return component(fragment_); }
std::string URL::path() const { return component(path_).value_or(""); }

std::optional<int> URL::port() const {
    auto text = component(port_);
    if (!text || text->empty()) return std::nullopt;
    // Cannot throw: parse let through at most five decimal digits.
    return std::stoi(*text);
}

std::string URL::lastPathComponent() const {
    std::string path = this->path();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // The loop above stops at one character, so a path of slashes alone ends as "/" and is
    // returned as such.
    if (last.empty() && path == "/") return "/";
    // Decoding comes after the split, so an escaped slash does not divide the segment: "x/a%2Fb"
    // gives "a/b".
    return PercentEncoding::decode(last).value_or(last);
}

std::string URL::pathExtension() const {
    std::string last = lastPathComponent();
    std::size_t dot = last.rfind('.');
    // "a.tar.gz" gives "gz"; a dot in first place marks a hidden name, not an extension.
    if (dot == std::string::npos || dot == 0 || last == "/") return "";
    return last.substr(dot + 1);
}

bool URL::hasLoopbackHost() const {
    auto host = this->host();
    return host && SafeAddress::isLoopbackHost(*host);
}

// Without a scheme or an authority, as in "/img.png", the answer is false before SafeAddress is
// asked.
bool URL::isSafeToLoad() const {
    auto scheme = this->scheme();
    auto host = this->host();
    return scheme && host && SafeAddress::isSafe(*scheme, *host);
}

std::optional<URL> parseURL(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return URL::parse(*text);
}

URL URL::appendingPathSegment(std::string_view segment) const {
    std::string encoded = PercentEncoding::pathSegment(segment);
    std::string text = text_.substr(0, path_.end);
    if (text.empty() || text.back() != '/') text += '/';
    text += encoded;
    text += text_.substr(path_.end);
    return *parse(text);
}

URL URL::appendingQueryItems(const std::vector<std::pair<std::string, std::string>>& items) const {
    if (items.empty()) return *this;
    // fragment_.begin lies just past the "#", so one less puts the new items in front of it.
    std::size_t end = fragment_.present ? fragment_.begin - 1 : text_.size();
    std::string text = text_.substr(0, end);
    // An existing but empty query already has its "?" and needs no "&" before the first item;
    // "?a=1" with b and 2 gives "?a=1&b=2".
    bool first = !query_.present || query_.begin == query_.end;
    if (!query_.present) text += '?';
    for (const auto& [name, value] : items) {
        if (!first) text += '&';
        first = false;
        text += PercentEncoding::encodeUnreserved(name);
        text += '=';
        text += PercentEncoding::encodeUnreserved(value);
    }
    text += text_.substr(end);
    return *parse(text);
}

InvalidPathSegmentError::InvalidPathSegmentError(std::string_view segment)
    : Error("InvalidPathSegment", 1,
            segment.empty() ? "A path segment is empty."
                            : "The path segment \"" + std::string(segment) + "\" cannot name a resource.") {}

std::string PercentEncoding::encodeUnreserved(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (isUnreserved(c)) out += c;
        else appendEscape(out, static_cast<unsigned char>(c));
    }
    return out;
}

std::optional<std::string> PercentEncoding::encodedPathSegment(std::string_view segment) {
    // Encoding would leave the dots unchanged, and URL resolution treats such segments as steps
    // within the path, so they are refused here.
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    return encodeUnreserved(segment);
}

std::string PercentEncoding::pathSegment(std::string_view segment) {
    if (auto encoded = encodedPathSegment(segment)) return std::move(*encoded);
    throw InvalidPathSegmentError(segment);
}

std::optional<std::string> PercentEncoding::decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        if (!isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
        // "%2B" gives 2 * 16 + 11 = 43, a "+". The result is raw bytes and need not be valid
        // UTF-8, and it is decoded once only: "%2541" gives "%41".
        out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    return out;
}
