"""The type hints in zorv/__init__.pyi describe the module as it is, and the
documentation reads as the README does."""
import ast
import inspect
import pathlib
import pydoc

import zorv

STUB = pathlib.Path(zorv.__file__).with_suffix(".pyi")


def stub_tree():
    return ast.parse(STUB.read_text())


def stub_settings(tree):
    settings = next(node for node in tree.body if isinstance(node, ast.ClassDef) and node.name == "Settings")
    return [field.target.id for field in settings.body if isinstance(field, ast.AnnAssign)]


def stub_parameters(function, settings):
    """The parameters as the module's signatures spell them: **settings stands for the settings' keywords."""
    arguments = function.args
    positional = [a.arg for a in arguments.args]
    keywords = [a.arg for a in arguments.kwonlyargs]
    if arguments.kwarg and arguments.kwarg.arg == "settings":
        keywords += settings
    return positional, sorted(keywords)


def module_parameters(function):
    parameters = inspect.signature(function).parameters.values()
    positional = [p.name for p in parameters if p.kind == p.POSITIONAL_OR_KEYWORD]
    keywords = sorted(p.name for p in parameters if p.kind == p.KEYWORD_ONLY)
    if any(p.kind == p.VAR_KEYWORD for p in parameters):
        keywords += list(zorv.SETTINGS)
        keywords.sort()
    return positional, keywords


def test_the_stubs_settings_are_the_modules():
    assert stub_settings(stub_tree()) == list(zorv.SETTINGS)


def test_every_function_of_the_stub_has_the_modules_parameters():
    tree = stub_tree()
    settings = stub_settings(tree)
    functions = {node.name: node for node in tree.body if isinstance(node, ast.FunctionDef)}
    public_functions = {name for name in zorv.__all__ if inspect.isfunction(getattr(zorv, name))}
    assert set(functions) == public_functions
    for name, function in functions.items():
        assert stub_parameters(function, settings) == module_parameters(getattr(zorv, name)), name


def test_the_stub_names_everything_the_module_exports():
    tree = stub_tree()
    named = {node.name for node in tree.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    named |= {node.target.id for node in tree.body if isinstance(node, ast.AnnAssign)}
    assert set(zorv.__all__) <= named
    stub_map = next(node for node in tree.body if isinstance(node, ast.ClassDef) and node.name == "Map")
    methods = {node.name for node in stub_map.body if isinstance(node, ast.FunctionDef)}
    assert methods == {name for name in dir(zorv.Map) if not name.startswith("_")}


def test_help_shows_the_keywords_and_what_they_mean():
    text = pydoc.render_doc(zorv.generate_vxl, renderer=pydoc.plaintext)
    assert ("generate_vxl(seed: int, *, start_regions: bool = False, fort: str = 'east', relief: float = 1.0, "
            "sea: int = 0, trees: float = 1.0, no_fort: bool = False, threads: int = 0) -> bytes") in text
    for keyword in ["start_regions", *zorv.SETTINGS, "threads"]:
        assert f"\n    {keyword}: " in text, keyword
    for method in ["solid", "top_colours", "ground_height", "colour", "to_vxl", "write"]:
        assert getattr(zorv.Map, method).__doc__.strip(), method
