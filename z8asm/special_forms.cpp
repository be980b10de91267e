#include "special_forms.hpp"
