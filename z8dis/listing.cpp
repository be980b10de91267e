#include "listing.hpp"
