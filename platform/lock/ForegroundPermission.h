// A copy that starts while another one runs asks that one to come to the
// front. Some systems let only the process the user just started bring a
// window forward: this one hands that right on before it asks.
#pragma once

namespace okulon {

void LetAnotherProcessComeForward();

} // namespace okulon
