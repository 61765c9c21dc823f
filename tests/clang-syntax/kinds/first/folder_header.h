/*
 * Gives FOLDER the value first_unit.cpp demands; any other stops it with an #error.
 */
#pragma once
#define FOLDER 1
