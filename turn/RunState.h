#pragma once
// Putting every run-wide object back to its program-start state, so one process can play
// several turns in a row (the bench and the tests do).

namespace zivor {

// Restores the settings, the turn facts, the side tables, the per-ply state, the totals and
// flags of the searches and the position as read to their values at program start. The
// run-wide lists are left to CreateRunObjects and FreeRunObjects.
void ResetRunState();

} // namespace zivor
