#pragma once
// The chemical setup dialog as the CLS setup sees it: it is loaded with copies of the setup's
// chemicals (with their region lists), regions and TO-16 flag, lets the user edit them, and
// answers whether the user confirmed. The program gives the real editor to the algorithm set
// with its editors (IUserQuestions::Editors()); tests give a fake.

#include "core/util/spectral_region.h"
#include "processing/cls_setup/mol_setup.h"

#include <vector>

class CProcessingSourceParameters;

struct CClsSetupDialogData {
    std::vector<CMolSetup> chemicals;
    std::vector<CSpectralRegion> regions;
    bool to16 = false;
};

class IClsSetupEditor {
public:
    virtual ~IClsSetupEditor() = default;
    // True when the user confirmed the edited data.
    virtual bool Edit(CClsSetupDialogData& data, const CProcessingSourceParameters* sourceParameters) = 0;
};
