"""zorv.survey gives zorvtool survey's columns, names and values."""
import json

import pytest

import zorv
from conftest import program, run
from test_generate import tool_words


@pytest.mark.parametrize("seed, settings", [
    (1, {}),
    (3000000000, dict(fort="north", relief=2, trees=0.5)),
    (16, dict(no_fort=True, start_regions=True)),
])
def test_survey_is_zorvtools_row(seed, settings):
    row = json.loads(run(program("zorvtool"), "survey", "-q", str(seed), "--json", *tool_words(settings)))
    surveyed = zorv.survey(seed, **settings)
    assert list(surveyed) == list(row)
    assert surveyed == row


def test_survey_refuses_what_generate_refuses():
    with pytest.raises(ValueError, match="relief must be a number"):
        zorv.survey(1, relief=9)
    with pytest.raises(TypeError):
        zorv.survey(1, threads=2)  # a survey makes its map on the calling thread
