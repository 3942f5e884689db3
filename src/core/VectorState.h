#pragma once
// On x86-64, code compiled for SSE (all of ours) runs many times slower on a thread where other
// code left the upper halves of the AVX registers in use, as a sound library's thread may do
// before it calls back. A callback clears them before its own work; elsewhere it does nothing.

void ClearUpperVectorState();
