#pragma once
// The common base of the two document classes of the station: the data document (CKavDoc)
// and the chemical setup document. Views reach both through it: the chemical definitions,
// CLS parameters, processing-source parameters and algorithm parameters they show, the
// document type (3 data document, 4 chemical setup document), the name lists of the
// chemical-sort views, their observers (views) and the commands by id that menus, tool bars
// and macros send. It includes no widget header.

#include "core/util/frequency_range.h"
#include "view-document/update_hint.h"
#include "view-document/view_document.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

class CAdaptiveBackgroundFilteringAlgorithmParameters;
class CChemicalDefinitions;
class CClsAlgorithmParameters;
class CProcessingSourceParameters;
class CSpectralLibrarySearchAlgorithmParameters;

// A view (or any watcher) of a document. The document calls OnUpdate on every observer but
// the sender, with what changed.
class IDocumentObserver {
public:
    virtual ~IDocumentObserver() = default;
    virtual void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) = 0;
    // The window name of the view's frame ("Absorbance Spectrum", ...): the document finds
    // its views by it. Watchers that are not views answer an empty name.
    virtual std::string GetViewName() const { return {}; }
};

class CKavApplicationDocument : public IViewDocument {
public:
    static constexpr int kDataDocument = 3;
    static constexpr int kChemicalSetupDocument = 4;

    ~CKavApplicationDocument() override = default;

    // --- what the views read (none where the document has none) --------------------------
    virtual const CChemicalDefinitions* GetChemicalDefinitions() const { return nullptr; }
    virtual const CClsAlgorithmParameters* GetClsAlgorithmParameters() const { return nullptr; }
    // The CLS setup's regions as wavenumber ranges, for the plots that offer them without
    // reading the setup; none when there is no CLS setup.
    virtual std::optional<std::vector<CFrequencyRange>> GetClsRegionRanges() const { return std::nullopt; }
    // The CLS setup's chemical names in its order; none when there is no CLS setup.
    virtual std::vector<std::string> GetClsChemicalNames() const { return {}; }
    virtual const CProcessingSourceParameters* GetProcessingSourceParameters() const { return nullptr; }
    virtual const CAdaptiveBackgroundFilteringAlgorithmParameters* GetAdaptiveBackgroundFilteringParameters() const
    {
        return nullptr;
    }
    virtual int GetDocumentType() const { return 0; }
    virtual const CSpectralLibrarySearchAlgorithmParameters* GetSpectralLibrarySearchParameters() const { return nullptr; }

    // The two chemical name lists the chemical-sort views of a setup keep in the document:
    // the first serves the region map view, the second the chemical setup text view. Sort
    // commands rewrite them in place.
    std::vector<std::string>& GetSetupChemicalNames(int list) { return list == 0 ? m_setupNames0 : m_setupNames1; }

    // --- observers -------------------------------------------------------------------------
    void AddObserver(IDocumentObserver* observer)
    {
        if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
            m_observers.push_back(observer);
    }
    void RemoveObserver(IDocumentObserver* observer)
    {
        m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
    }
    int GetObserverCount() const { return static_cast<int>(m_observers.size()); }
    const std::vector<IDocumentObserver*>& GetObservers() const { return m_observers; }
    // Every observer but the sender hears OnUpdate; an observer may remove itself meanwhile.
    void UpdateAllViews(IDocumentObserver* sender, EUpdateHint hint = EUpdateHint::kFullRefresh)
    {
        const std::vector<IDocumentObserver*> observers = m_observers;
        for (IDocumentObserver* observer : observers) {
            if (observer == sender)
                continue;
            if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
                observer->OnUpdate(sender, hint);
        }
    }

    // --- commands by id --------------------------------------------------------------------
    // Whether the document answers the command id at all (else the menu leaves its state).
    virtual bool HandlesCommand(int /*id*/) const { return false; }
    virtual bool IsCommandEnabled(int /*id*/) const { return false; }
    // The check mark of a command that shows one.
    virtual bool IsCommandChecked(int /*id*/) const { return false; }
    // Runs the command; false when the document does not handle the id.
    virtual bool OnCommand(int /*id*/) { return false; }

protected:
    CKavApplicationDocument() = default;

private:
    std::vector<IDocumentObserver*> m_observers;
    std::vector<std::string> m_setupNames0;
    std::vector<std::string> m_setupNames1;
};
