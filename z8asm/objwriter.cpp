#include "objwriter.hpp"
