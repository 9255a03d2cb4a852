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

// The editors, checks and file services the vevore tool is built on, for
// hosts that edit or check profile files themselves.
#include "vevore/byte_splice.h"
#include "vevore/file_read.h"
#include "vevore/file_replace.h"
#include "vevore/ini_edit.h"
#include "vevore/profile_check.h"
#include "vevore/storable_entry.h"
#include "vevore/xml_root_name.h"
#include "vevore/xml_value_splice.h"

#endif
