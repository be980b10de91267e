#include "loaders.hpp"
