// The compiled half of the Python package zorv: the library's calls with the
// GIL released while maps are made, read or written. The package's Python half
// (zorv/__init__.py) checks seeds and keywords and gives the functions their
// signatures and documentation.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/export.h"
#include "output/output_file.h"
#include "python/bindings.h"
#include "survey/survey.h"
#include "zorv/zorv.hpp"

namespace py = pybind11;

namespace zorv::python {

namespace {

// The settings as the library's names and texts, such as ("no-fort", "true").
using SettingTexts = std::vector<std::pair<std::string, std::string>>;

// The two direct arguments are set first and the texts applied in list order; the first one
// refused ends the call with a ValueError carrying its message.
Options options_from(bool start_regions, int threads, const SettingTexts& settings) {
  Options options;
  options.start_regions = start_regions;
  options.threads = threads;
  for (const auto& [name, text] : settings)
    if (const auto problem = set_setting(options, name, text)) throw py::value_error(*problem);
  return options;
}

py::bytes as_bytes(const std::vector<std::uint8_t>& data) {
  return py::bytes(reinterpret_cast<const char*>(data.data()), data.size());
}

// A str, bytes or os.PathLike path as the bytes the file system takes.
std::string file_system_path(const py::object& path) {
  PyObject* encoded = nullptr;
  if (!PyUnicode_FSConverter(path.ptr(), &encoded)) throw py::error_already_set();
  // The converter hands over a new reference, which owned takes without counting it again and
  // drops on return, after the string has been copied out.
  const py::object owned = py::reinterpret_steal<py::object>(encoded);
  return std::string(PyBytes_AS_STRING(encoded), PyBytes_GET_SIZE(encoded));
}

// OSError (or its subclass for the errno, such as PermissionError) naming the file.
[[noreturn]] void raise_os_error(const std::error_code& error, const std::string& path) {
  const py::object name =
      py::reinterpret_steal<py::object>(PyUnicode_DecodeFSDefaultAndSize(path.data(), Py_ssize_t(path.size())));
  // Set only after the name is made, since calls into Python may change errno, and read by the
  // very next call to choose the exception class.
  errno = error.value();
  PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, name.ptr());
  throw py::error_already_set();
}

void write_bytes_to(const py::object& path, const std::vector<std::uint8_t>& data) {
  // Converting the path uses Python objects, so it comes before the GIL is released; the error is
  // kept outside the block so that it can be raised once the GIL is held again.
  const std::string target = file_system_path(path);
  std::error_code error;
  {
    py::gil_scoped_release unlocked;
    error = write_output_file(target, data);
  }
  if (error) raise_os_error(error, target);
}

// Holds no reference of its own: module initialisation points it at the static exception object
// there, which must happen before raise_map_error can run.
py::handle map_error_type;

// zorv.MapError with the decoder's message and the fault's place as attributes.
[[noreturn]] void raise_map_error(const VxlFault& fault) {
  // Creates the instance by calling the class, so that the attributes can be set on it before it
  // is raised.
  py::object error = map_error_type(vxl_fault_text(fault));
  error.attr("offset") = fault.offset;
  // A negative x marks a fault that belongs to no column, such as a file that is too large, and
  // becomes None.
  error.attr("column") = fault.x < 0 ? py::object(py::none()) : py::object(py::make_tuple(fault.x, fault.y));
  PyErr_SetObject(map_error_type.ptr(), error.ptr());
  throw py::error_already_set();
}

std::unique_ptr<Map> decode(const py::buffer& source) {
  const py::buffer_info view = source.request();
  const auto* first = static_cast<const std::uint8_t*>(view.ptr);
  // Copied under the GIL, so that another Python thread changing the source cannot alter what the
  // decoder reads. The buffer's size counts items, hence the product: 100 items of 4 bytes are 400
  // bytes.
  const std::vector<std::uint8_t> data(first, first + view.size * view.itemsize);
  VxlFault fault;
  bool decoded;
  auto map = std::make_unique<Map>();
  {
    py::gil_scoped_release unlocked;
    VxlMap file;
    // Refuses an oversized file before any decoding, with its size as the offset and -1, -1 for no
    // column.
    if (data.size() > vxl_max_file_size(MAP_SIZE_X, MAP_SIZE_Y)) {
      fault = {data.size(), -1, -1, "larger than any map of 512 x 512 columns can be"};
      decoded = false;
    } else {
      decoded = vxl_decode(data.data(), data.size(), MAP_SIZE_X, MAP_SIZE_Y, file, fault);
    }
    // The map is filled only from a file that decoded fully; after a fault it is dropped when the
    // exception leaves.
    if (decoded) fill_map_from_vxl(file, *map);
  }
  // Raised outside the block because building the exception needs the GIL.
  if (!decoded) raise_map_error(fault);
  return map;
}

// Taken as long long, so that a large coordinate is an IndexError too, not a mismatch of types.
void checked_coordinate(const char* name, long long value, int size) {
  // Negative values are refused rather than counted from the end as Python sequences do; x = 512
  // gives "x must be from 0 to 511, not 512".
  if (value < 0 || value >= size)
    throw py::index_error(std::string(name) + " must be from 0 to " + std::to_string(size - 1) + ", not " +
                          std::to_string(value));
}

// Registers Map with pybind11's default holder, a unique_ptr, so the maps that generate and
// decode_vxl return pass to Python without a copy.
void define_map(py::module_& module) {
  py::class_<Map>(module, "Map",
                  "A map of 512 x 512 columns of 64 voxels, made by zorv.generate or read by zorv.read_vxl.\n"
                  "Coordinates are (x, y, z) with z = 0 at the bottom. Every call copies into a fresh\n"
                  "object, so the arrays may be changed freely.")
      .def("solid", &solid_array,
           "The voxels as a bool array of shape (512, 512, 64), indexed [x, y, z], z = 0 at the bottom.")
      .def("top_colours", &top_colour_array,
           "Each column's top solid voxel's colour as 0xRRGGBB: a uint32 array of shape (512, 512),\n"
           "indexed [x, y]; 0 for a column with no solid voxel.")
      .def("ground_height", &ground_height_array,
           "Each column's top solid voxel's height (0 = bottom layer, 63 = top): an int16 array of\n"
           "shape (512, 512), indexed [x, y]; -1 for a column with no solid voxel. On a generated\n"
           "map this is the highest thing standing there, trees, bushes and the fort included,\n"
           "not the bare ground.")
      .def(
          "colour",
          [](const Map& map, long long x, long long y, long long z) -> std::optional<std::uint32_t> {
            // The checks must precede the narrowing to int below, where 4294967296 would otherwise
            // turn into 0 and pass.
            checked_coordinate("x", x, MAP_SIZE_X);
            checked_coordinate("y", y, MAP_SIZE_Y);
            checked_coordinate("z", z, MAP_HEIGHT);
            const int column_x = static_cast<int>(x), column_y = static_cast<int>(y), voxel_z = static_cast<int>(z);
            // Air has to be told apart here, because a solid black voxel gives 0 once its fourth
            // byte is masked off.
            if (!map.solid(column_x, column_y, voxel_z)) return std::nullopt;
            return map.colour(column_x, column_y, voxel_z) & 0xffffffu;
          },
          py::arg("x"), py::arg("y"), py::arg("z"),
          "The colour of voxel (x, y, z) as 0xRRGGBB, or None where it is air. IndexError for a\n"
          "coordinate outside the map.")
      .def(
          "to_vxl",
          [](const Map& map) {
            // Declared outside the block: the encoding runs without the GIL, but the Python bytes
            // object may only be made with it.
            std::vector<std::uint8_t> bytes;
            {
              py::gil_scoped_release unlocked;
              bytes = encode_vxl(map);
            }
            return as_bytes(bytes);
          },
          "The map's VXL file, byte for byte as zorvgen writes it.")
      .def(
          "write",
          [](const Map& map, const py::object& path) {
            const std::string target = file_system_path(path);
            std::error_code error;
            {
              py::gil_scoped_release unlocked;
              error = write_vxl(map, target);
            }
            if (error) raise_os_error(error, target);
          },
          py::arg("path"),
          "Writes the map's VXL file as zorvgen does: a plain file is replaced only once the whole\n"
          "map is written, so a failure leaves it as it was. OSError (with errno) on failure.");
}

}  // namespace

}  // namespace zorv::python

PYBIND11_MODULE(_zorv, module) {
  using namespace zorv;
  using namespace zorv::python;
  module.doc() = "The zorv library's calls; use the package zorv, which checks their arguments.";

  // Static, so the class stays alive for the bare handle set below; deriving from ValueError lets
  // callers catch it as one.
  static py::exception<VxlFault> map_error(module, "MapError", PyExc_ValueError);
  map_error_type = map_error;
  define_map(module);
  module.attr("MAX_VXL_SIZE") = vxl_max_file_size(MAP_SIZE_X, MAP_SIZE_Y);

  // Makes and encodes the map in one stretch without the GIL and returns only the file's bytes, so
  // no Map object reaches Python.
  module.def("generate_vxl", [](std::int32_t seed, bool start_regions, int threads, const SettingTexts& settings) {
    const Options options = options_from(start_regions, threads, settings);
    std::vector<std::uint8_t> bytes;
    {
      py::gil_scoped_release unlocked;
      bytes = encode_vxl(generate(seed, options));
    }
    return as_bytes(bytes);
  });
  module.def("generate", [](std::int32_t seed, bool start_regions, int threads, const SettingTexts& settings) {
    const Options options = options_from(start_regions, threads, settings);
    // No inner block is needed: the result is a plain C++ pointer, which pybind11 wraps after the
    // lambda has returned and the GIL is held again.
    py::gil_scoped_release unlocked;
    return std::make_unique<Map>(generate(seed, options));
  });
  module.def("survey_json", [](std::int32_t seed, bool start_regions, const SettingTexts& settings) {
    const Options options = options_from(start_regions, 0, settings);
    py::gil_scoped_release unlocked;
    Surveyor surveyor;
    SurveyRow row;
    // pybind11 turns std::bad_alloc into a MemoryError, so that is how a failed survey shows in
    // Python.
    if (surveyor.survey(seed, options, row)) throw std::bad_alloc();
    return survey_json_row(row);
  });
  module.def("decode_vxl", &decode);
  // Start regions and threads are fixed at false and 0, so the caller shapes the options through
  // the setting texts alone. The GIL stays held throughout.
  module.def("server_txt", [](const std::string& name, std::optional<std::int32_t> seed, const SettingTexts& settings,
                              bool extensions) {
    return as_bytes(server_txt(name, seed, options_from(false, 0, settings), extensions));
  });
  module.def("write_file", [](const py::object& path, const py::bytes& data) {
    // Only a view into the bytes object; the vector below copies it, and write_bytes_to then
    // writes that copy without the GIL.
    const std::string_view text = data;
    write_bytes_to(path, std::vector<std::uint8_t>(text.begin(), text.end()));
  });
}
