/*
 * Maps the saved kind numbers to the frame's spectra and back, with one switch serving both
 * directions; returned pointers stay owned by the members.
 */
#include "app/document/frame_spectra.h"

#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/data_to_save.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/spectrum.h"

// Defined here because the header only forward-declares the types its unique_ptr members must
// delete.
CFrameSpectra::CFrameSpectra() = default;
CFrameSpectra::~CFrameSpectra() = default;

CSpectrum* CFrameSpectra::GetKindSpectrum(int kind) const
{
    switch (kind) {
    case kSaveInterferogram: return signalInterferogram.get();
    case kSaveBackgroundSingleBeam: return backgroundSingleBeam.get();
    case kSaveSignalSingleBeam: return signalSingleBeam.get();
    case kSaveAbsorbance: return absorbance.get();
    case kSaveTransmittance: return transmittance.get();
    default: return nullptr;
    }
}

CSpectrum* CFrameSpectra::GetSpectrumToSave(int kind) const
{
    // Kind 3 gives null until the earlier copy exists, even if absorbance is set.
    return kind == kSaveAbsorbance ? absorbanceBeforeModifying.get() : GetKindSpectrum(kind);
}

bool CFrameSpectra::GetSpectrumSlot(const CSpectrum* spectrum, int* slot) const
{
    // Without this, null would match the first empty slot.
    if (!spectrum)
        return false;
    for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind) {
        if (GetKindSpectrum(kind) == spectrum) {
            if (slot)
                *slot = kind;
            return true;
        }
    }
    return false;
}
