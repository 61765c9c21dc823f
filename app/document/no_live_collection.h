#pragma once
// The live collection of a station without one: a live step shows "The FTIR server is not
// available" and stops the document's run with "Stop collection since starting collection
// failed"; everything else is the seam's nothing.

#include "app/document/document_seams.h"

class CNoLiveCollection : public ILiveCollection {
public:
    void DoProcessingStep(CKavDoc& document) override;
};
