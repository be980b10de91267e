#include "monitor.hpp"
