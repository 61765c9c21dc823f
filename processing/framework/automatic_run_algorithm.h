#pragma once
// An algorithm that can also run without being selected, because what it needs comes with the
// frames (the NEA noise test: it counts as selected while its automatic-run flag is set). The
// background preparation switches the flag from the algorithm's own parameters.

class IAutomaticRunAlgorithm {
public:
    virtual ~IAutomaticRunAlgorithm() = default;
    // True when the parameters give the algorithm something to run on (NEA noise: at least
    // one region).
    virtual bool HasAutomaticRunWork() const = 0;
    virtual void SetAutomaticRun(bool on) = 0;
    virtual bool GetAutomaticRun() const = 0;
};
