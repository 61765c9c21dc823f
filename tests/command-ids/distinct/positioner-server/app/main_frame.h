#pragma once
// The positioner server's own numbers may equal Sorvane's.
enum Command { kIdFileNew = 57600, kIdConnect = 32867 };
