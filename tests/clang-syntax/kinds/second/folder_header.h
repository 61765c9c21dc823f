/*
 * Same file name as the first folder's header, but 2 fails first_unit.cpp's FOLDER check.
 */
#pragma once
#define FOLDER 2
