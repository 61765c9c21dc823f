#pragma once
// Whether the AVX2/FMA copies of vectorised loops run: the processor has AVX2 and FMA, and they
// have not been switched off. Tests switch them off to run the plain copies, which every
// processor can.

bool UseAvx2Loops();
void AllowAvx2Loops(bool allowed);
