/*
 * Hands RegisterChemicalSetupSubsystem to the start-up registration macro; nothing here calls it
 * directly.
 */
#include "app/chemical-setup/chemical_setup_application_document.h"

#include "core/util/registration_at_start.h"

SORVANE_REGISTER_AT_START(sorvane_registers_app_chemical_setup, RegisterChemicalSetupSubsystem);
