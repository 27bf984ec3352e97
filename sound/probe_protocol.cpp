/*
 * Turns a trial's request and report into single tab-separated lines and back, for both sides of
 * the pipe. A request is the parent's pid, a "1"/"0" flag and the driver; a report is two flags,
 * the driver and the error, ending in '\n'. Free texts are flattened on the way out so they never
 * add a separator or line end, and the decoders return nullopt for any line whose field count,
 * flags or pid do not parse.
 */
#include "sound/probe_protocol.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace sound::probe {

namespace {

constexpr char kSeparator = '\t';

// The fields of a line; the last takes the rest of the line.
std::vector<std::string_view> fields(std::string_view text, size_t count)
{
    std::vector<std::string_view> out;
    // With count 3, "12\t1\tpulse" splits twice into "12", "1", "pulse"; tabs past the last split
    // stay in the last field, and too few separators give an empty vector, which the decoders take
    // as a bad line.
    while (out.size() + 1 < count) {
        const size_t at = text.find(kSeparator);
        if (at == std::string_view::npos)
            return {};
        out.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    out.push_back(text);
    return out;
}

std::optional<bool> flag(std::string_view text)
{
    // Only the exact texts "1" and "0" count; "true" or " 1" make the whole line invalid.
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return std::nullopt;
}

// A separator or line end inside a text would break the line.
std::string flat(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == kSeparator || c == '\n' || c == '\r'; }, ' ');
    return text;
}

} // namespace

std::string encode(const Request& request)
{
    // The driver is flattened but the pid and flag cannot hold a tab, so the line always has
    // exactly three fields.
    return std::to_string(request.parent) + kSeparator + (request.needOutputs ? "1" : "0") + kSeparator
        + flat(request.driver);
}

std::optional<Request> decodeRequest(std::string_view text)
{
    const std::vector<std::string_view> f = fields(text, 3);
    if (f.empty())
        return std::nullopt;
    Request request;
    const auto [end, error] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), request.parent);
    const std::optional<bool> needOutputs = flag(f[1]);
    // The whole first field must parse as a positive pid: "12x" stops short of the field's end and
    // "0" or "-3" fail the range test.
    if (error != std::errc() || end != f[0].data() + f[0].size() || request.parent <= 0 || !needOutputs)
        return std::nullopt;
    request.needOutputs = *needOutputs;
    request.driver = std::string(f[2]);
    return request;
}

std::string encode(const Report& report)
{
    // Unlike a request, a report carries its own '\n', since the sound thread reads it as the line
    // after kReady.
    return std::string(report.started ? "1" : "0") + kSeparator + (report.opened ? "1" : "0") + kSeparator
        + flat(report.driver) + kSeparator + flat(report.error) + '\n';
}

std::optional<Report> decodeReport(std::string_view line)
{
    const std::vector<std::string_view> f = fields(line, 4);
    if (f.empty())
        return std::nullopt;
    const std::optional<bool> started = flag(f[0]);
    const std::optional<bool> opened = flag(f[1]);
    if (!started || !opened)
        return std::nullopt;
    return Report{*started, *opened, std::string(f[2]), std::string(f[3])};
}

} // namespace sound::probe
