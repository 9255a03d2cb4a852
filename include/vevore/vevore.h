// The whole public interface of vevore.
#ifndef VEVORE_VEVORE_H
#define VEVORE_VEVORE_H

#include "vevore/export.h"
#include "vevore/functions.h"
#include "vevore/linked_list.h"
#include "vevore/records.h"
#include "vevore/xml_element.h"
#include "vevore/xml_parser.h"
#include "vevore/xml_profile.h"

#endif
