#include "expr.hpp"
