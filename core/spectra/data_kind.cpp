/*
 * Translates the data kind between the program's numbering, the names shown, the SPC y type and
 * the IDA header byte. Unknown input ends in a fallback value, or in false for the SPC y type.
 */
#include "core/spectra/data_kind.h"

std::string GetProcessingSourceKindName(int kind)
{
    switch (kind) {
    case kKindInterferogram: return "Interferogram";
    case kKindSingleBeam: return "Single Beam";
    case kKindAbsorbance: return "Absorbance";
    case kKindTransmittance: return "Transmittance";
    case kKindArbitrarySpectrum: return "Arbitrary Spectrum";
    default: return "Unknown";
    }
}

bool GetSpcYTypeForKind(int kind, unsigned char& yType)
{
    // Indexed by kind, hence the range check before the lookup: kind 3 gives 2. On false, yType
    // stays as it was.
    static const unsigned char kTypes[] = {0, 1, 130, 2, 128, 0};
    if (kind < 0 || kind > 5) return false;
    yType = kTypes[kind];
    return true;
}

unsigned char DataKindToHeaderByte(int kind)
{
    return (kind >= 1 && kind <= 5) ? static_cast<unsigned char>(kind - 1) : 5;
}

int HeaderByteToDataKind(unsigned char code)
{
    return code <= 4 ? code + 1 : kKindUnknown;
}

unsigned char SpcYTypeToHeaderByte(unsigned char yType)
{
    switch (yType) {
    case 1: return 0;
    case 130: return 1;
    case 2: return 2;
    case 128: return 3;
    case 0: case 3: case 4: case 5: case 6: case 129: return 4;
    default: return 5;
    }
}
