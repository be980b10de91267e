#include "symbols.hpp"
