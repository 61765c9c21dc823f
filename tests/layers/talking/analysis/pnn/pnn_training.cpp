/*
 * Shows a message asking for training files and returns false in every case.
 */
#include "analysis/pnn/pnn_training.h"

bool TrainPnn()
{
    ShowMessage("Training files must be selected prior to training PNN");
    return false;
}
