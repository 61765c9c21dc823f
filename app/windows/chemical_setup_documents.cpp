/*
 * Holds the one chemical setup factory of the process: null until one is installed, and a new one
 * destroys the one it replaces.
 */
#include "app/windows/chemical_setup_documents.h"

#include "view-document/kav_application_document.h"

namespace {
std::unique_ptr<IChemicalSetupDocumentFactory>& Installed()
{
    static std::unique_ptr<IChemicalSetupDocumentFactory> factory;
    return factory;
}
} // namespace

IChemicalSetupDocumentFactory* ChemicalSetupDocumentFactory() { return Installed().get(); }

void InstallChemicalSetupDocumentFactory(std::unique_ptr<IChemicalSetupDocumentFactory> factory)
{
    Installed() = std::move(factory);
}
