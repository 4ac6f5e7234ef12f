// The recognition check's result as the user keeps it: a CSV table and one
// summary line for the event log.
#pragma once

#include "RecognitionCheck.h"

#include <string>

namespace okulon {

// "complete", or "partial (4 of 9 prompts)".
std::string CheckCompleteness(const CheckResult& result);

// One line per gesture after a header line, CR LF line ends:
// row,gesture,asked,recognised,missed,false_decisions,median_ms,worst_ms,result
// A time that has no value (nothing recognised) is left empty.
std::string CheckResultCsv(const CheckResult& result);

// "Recognition check (complete): row 1 (Close both eyes) 3 of 3 recognised,
// 0 false, median 420 ms, worst 510 ms; ..."
std::string CheckSummaryLine(const CheckResult& result);

} // namespace okulon
