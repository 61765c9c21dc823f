/*
 * Declares the training call, which takes no arguments and answers with a bool.
 */
#pragma once
bool TrainPnn();
