// Node-API as the bridge sees it. The functions come from the JavaScript runtime that
// loads the library, so every one the bridge calls is a weak reference: the library links
// without the runtime (-Wl,--no-undefined catches a strong reference made by a file that
// includes node_api.h directly), and programs that link the bridge objects without a
// runtime, such as unit tests, still link. Bridge sources include this header, never
// node_api.h.
#pragma once

#include <node_api.h>

#pragma weak napi_module_register
#pragma weak napi_set_instance_data
#pragma weak napi_define_properties
#pragma weak napi_get_cb_info
#pragma weak napi_typeof
#pragma weak napi_is_array
#pragma weak napi_is_arraybuffer
#pragma weak napi_get_value_string_utf8
#pragma weak napi_get_value_bool
#pragma weak napi_get_value_int32
#pragma weak napi_get_value_double
#pragma weak napi_create_string_utf8
#pragma weak napi_get_boolean
#pragma weak napi_create_int32
#pragma weak napi_create_uint32
#pragma weak napi_create_int64
#pragma weak napi_create_double
#pragma weak napi_get_null
#pragma weak napi_get_undefined
#pragma weak napi_create_object
#pragma weak napi_get_property_names
#pragma weak napi_get_property
#pragma weak napi_create_array_with_length
#pragma weak napi_get_array_length
#pragma weak napi_get_element
#pragma weak napi_get_last_error_info
#pragma weak napi_is_exception_pending
#pragma weak napi_get_and_clear_last_exception
#pragma weak napi_throw_error
#pragma weak napi_create_promise
#pragma weak napi_resolve_deferred
#pragma weak napi_reject_deferred
#pragma weak napi_create_threadsafe_function
#pragma weak napi_call_threadsafe_function
#pragma weak napi_release_threadsafe_function
#pragma weak napi_call_function
