/*
 * Declares free functions taking no target object; IPlanted can stay incomplete behind a pointer.
 */
#pragma once
class IPlanted;
void InstallPlanted(IPlanted* planted);
void SetPlantedChoice(int choice);
void RegisterPlantedKind(int kind);
