/*
 * Turns a CheckResult into text without changing it: a CSV table and a one-line summary. Both take
 * their wording for a complete or partial run from CheckCompleteness, so the two agree. The
 * functions keep no state and can be called in any order.
 */
#include "RecognitionCheckReport.h"

namespace okulon {

namespace {

std::string OptionalMs(const std::optional<std::uint32_t>& ms)
{
    return ms ? std::to_string(*ms) : std::string();
}

// A CSV field: quoted when it holds a separator, a quote or a line end.
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        // A quote inside the text is doubled, so a"b becomes "a""b" and is not read as the field's
        // end.
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string CheckCompleteness(const CheckResult& result)
{
    if (!result.partial)
        return "complete";
    return "partial (" + std::to_string(result.promptsRun) + " of " + std::to_string(result.promptsPlanned)
        + " prompts)";
}

std::string CheckResultCsv(const CheckResult& result)
{
    std::string csv = "row,gesture,asked,recognised,missed,false_decisions,median_ms,worst_ms,result\r\n";
    // The same for the whole check, so it is built once and repeated in each row; without rows the
    // CSV is the header alone.
    const std::string completeness = CsvField(CheckCompleteness(result));
    for (const CheckRowResult& r : result.rows) {
        csv += std::to_string(r.gesture.row) + "," + CsvField(GestureText(r.gesture.eyes)) + ","
            + std::to_string(r.asked) + "," + std::to_string(r.recognised) + "," + std::to_string(r.missed) + ","
            + std::to_string(r.falseDecisions) + "," + OptionalMs(r.medianMs) + "," + OptionalMs(r.worstMs) + ","
            + completeness + "\r\n";
    }
    return csv;
}

std::string CheckSummaryLine(const CheckResult& result)
{
    std::string line = "Recognition check (" + CheckCompleteness(result) + "):";
    if (result.rows.empty())
        return line + " nothing was asked";
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
        const CheckRowResult& r = result.rows[i];
        line += (i ? "; row " : " row ") + std::to_string(r.gesture.row) + " (" + GestureText(r.gesture.eyes) + ") "
            + std::to_string(r.recognised) + " of " + std::to_string(r.asked) + " recognised, "
            + std::to_string(r.falseDecisions) + " false";
        // worstMs is read on the strength of medianMs alone, so a row that sets medianMs must set
        // worstMs too.
        if (r.medianMs)
            line += ", median " + std::to_string(*r.medianMs) + " ms, worst " + std::to_string(*r.worstMs) + " ms";
    }
    return line;
}

} // namespace okulon
