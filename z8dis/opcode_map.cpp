#include "opcode_map.hpp"
