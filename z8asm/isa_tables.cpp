#include "isa_tables.hpp"
