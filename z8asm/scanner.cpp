#include "scanner.hpp"
